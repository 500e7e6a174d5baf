#pragma once

#include <cstdint>

// One decoded field of an interlaced frame, planar 4:2:0.
struct FieldPicture {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
    int32_t width;
    int32_t height; // of the field
    int32_t lumaStride;
    int32_t chromaStride;
    // 1 the first field, 2 the second field.
    uint32_t fieldFlag;
};
