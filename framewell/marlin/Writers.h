#pragma once

#include <cstdint>

namespace marlin {

// Writes one planar 4:2:0 picture into the caller's output. `rows` is the picture height times
// the row direction (-1 bottom-up); `stride` is the output stride in pixels.
using Writer = void (*)(const uint8_t* y, int yStride, const uint8_t* cb, const uint8_t* cr, int cStride,
                        uint8_t* output, int width, int rows, int stride);

// The writer of a type 1..12, or null for any other type.
Writer writerFor(int type);
// The row direction of a writer type: +1 top-down, -1 bottom-up.
int writerDirection(int type);

} // namespace marlin
