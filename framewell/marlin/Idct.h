#pragma once

#include <cstdint>

namespace marlin {

// 8x8 inverse DCT of `block` (raster order, destroyed), written over or added to the pixels at
// `pixels`, saturated to 0..255.
void idctPut(int16_t* block, uint8_t* pixels, int stride);
void idctAdd(int16_t* block, uint8_t* pixels, int stride);
// The transform alone: `block` becomes the spatial differences, limited to -256..255.
void idct(int16_t* block);

} // namespace marlin
