#pragma once

#include <cstdint>

// Table-driven conversion of planar YUV 4:2:0 (limited-range BT.601) to 24-bit BGR bitmaps. The
// process-wide tables are filled once, when the library loads or by the first converter made.
class ColorConverter {
public:
    ColorConverter();

    // Planes (Y rows of width bytes, U and V rows of width / 2, one chroma row per two picture rows; rows
    // yStride and chromaStride bytes apart, back to back when 0) into rows of width x 3 bytes, bottom-up,
    // each pixel B, G, R. The width must be a positive multiple of 4 and the height even; false, with
    // nothing written, otherwise (a height of 0 or less writes nothing).
    bool yuv420ToBgr24(const uint8_t* yPlane, const uint8_t* uPlane, const uint8_t* vPlane, uint8_t* output,
                       int32_t width, int32_t height, int32_t yStride = 0, int32_t chromaStride = 0) const;

    // Fills the tables, the first time only.
    static void fillTables();
};
