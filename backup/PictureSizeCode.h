#pragma once

#include <cstdint>

// The code of a picture size for the AVI backup: 0 to 13 for the recorders' standard sizes, -1 for any
// other. Codes 2 to 9 are the standard-definition sizes shown at 4:3.
int32_t pictureSizeCode(int32_t width, int32_t height);
bool isFourByThreeSize(int32_t width, int32_t height);

// The shape of a pixel (horizontal : vertical spacing, in lowest terms) that shows a picture of one of the
// 4:3 sizes at 4:3; 1:1 for every other size.
struct PixelAspect {
    uint32_t horizontal = 1;
    uint32_t vertical = 1;
    bool square() const { return horizontal == vertical; }
};
PixelAspect pixelAspectOf(int32_t width, int32_t height);
