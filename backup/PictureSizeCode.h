#pragma once

#include <cstdint>

// The code of a picture size for the AVI backup: 0 to 13 for the recorders' standard sizes, -1 for any
// other. Codes 2 to 9 are the standard-definition sizes shown at 4:3.
int32_t pictureSizeCode(int32_t width, int32_t height);
bool isFourByThreeSize(int32_t width, int32_t height);
