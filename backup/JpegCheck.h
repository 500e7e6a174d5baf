#pragma once

#include <cstddef>
#include <cstdint>

// Whether the picture is a baseline JPEG that the recorders' digital signage shows: a baseline start of
// frame no larger than the given size, three components sampled 2 x 2, 1 x 1 and 1 x 1. Reads only the
// given bytes.
bool isAcceptableJpeg(const uint8_t* data, size_t length, uint32_t maxWidth, uint32_t maxHeight);
