/*
 * Converts pictures with table look-ups and additions instead of per-pixel multiplications.
 * fillTables computes each luma and chroma contribution at twice the output scale, and the
 * saturate table halves and clamps their sum in one step. yuv420ToBgr24 walks the picture in
 * blocks of 4 x 2 pixels and only reads the tables, so several threads may convert at once into
 * separate buffers.
 */
#include "codec/ColorConverter.h"

#include <mutex>

namespace {
// 15-bit fixed point at twice the final scale.
int32_t yTerm[256];
int32_t rFromV[256];
int32_t bFromU[256];
int32_t gFromU[256];
int32_t gFromV[256];

// Saturating halving table for indices -768 ... 1279.
constexpr int32_t SaturateOffset = 768;
uint8_t saturate[2048];

// Fills the tables during static initialisation. If a static converter elsewhere is built earlier,
// its constructor fills them and this call does nothing.
const struct TablesAtLoad {
    TablesAtLoad() { ColorConverter::fillTables(); }
} tablesAtLoad;

inline uint8_t clip(int32_t index) {
    // The table terms keep the index between -555 (luma 0, U 0) and 1068 (luma 255, U 255), inside
    // the table. Changing a coefficient means checking this range again.
    return saturate[index + SaturateOffset];
}

// One pixel from its luma and its block's chroma terms.
inline void writePixel(uint8_t* out, int32_t y, int32_t r, int32_t g, int32_t b) {
    const int32_t luma = yTerm[y];
    out[0] = clip(luma + b);
    out[1] = clip(luma - g);
    out[2] = clip(luma + r);
}
} // namespace

ColorConverter::ColorConverter() {
    fillTables();
}

void ColorConverter::fillTables() {
    // Once: writing the tables again while another converter reads them would be a data race, even with
    // the same values.
    static std::once_flag filled;
    std::call_once(filled, [] {
        for (int32_t i = 0; i < 256; ++i) {
            // Luma 16 gives 0. Luma 235 gives 219 x 76309 >> 15 = 509, which halves to 254.
            yTerm[i] = ((i - 16) * 76309) >> 15;
            rFromV[i] = ((i - 128) * 104597) >> 15;
            bFromU[i] = ((i - 128) * 132201) >> 15;
            // Left unshifted, so that the U and V parts are added first and rounded down once.
            gFromU[i] = (i - 128) * 25675;
            gFromV[i] = (i - 128) * 53279;
        }
        for (int32_t index = -SaturateOffset; index < 2048 - SaturateOffset; ++index) {
            const int32_t value = index < 0 ? 0 : (index > 510 ? 255 : index / 2);
            saturate[index + SaturateOffset] = static_cast<uint8_t>(value);
        }
    });
}

bool ColorConverter::yuv420ToBgr24(const uint8_t* yPlane, const uint8_t* uPlane, const uint8_t* vPlane,
                                   uint8_t* output, int32_t width, int32_t height, int32_t yStride,
                                   int32_t chromaStride) const {
    // The loops take four luma and two chroma samples across, and two rows sharing one chroma row,
    // without handling a remainder.
    if (height <= 0 || width <= 0 || width % 4 != 0 || height % 2 != 0) {
        return false;
    }
    const int64_t rowBytes = static_cast<int64_t>(width) * 3;
    const int64_t lumaStep = yStride != 0 ? yStride : width;
    const int64_t chromaStep = chromaStride != 0 ? chromaStride : width / 2;
    for (int32_t row = 0; row < height; row += 2) {
        const uint8_t* y0 = yPlane + row * lumaStep;
        const uint8_t* y1 = y0 + lumaStep;
        const uint8_t* u = uPlane + (row / 2) * chromaStep;
        const uint8_t* v = vPlane + (row / 2) * chromaStep;
        // Bottom-up: picture row r lands in output row height - 1 - r.
        uint8_t* out0 = output + (height - 1 - row) * rowBytes;
        // The next picture row lies one output row earlier: with height 4, rows 0 and 1 go to
        // output rows 3 and 2.
        uint8_t* out1 = out0 - rowBytes;
        for (int32_t x = 0; x < width; x += 4) {
            // Each chroma sample covers two pixels: at x = 4, pixels 4 and 5 use sample 2, pixels
            // 6 and 7 use sample 3.
            const int32_t c = x / 2;
            const int32_t r0 = rFromV[v[c]];
            const int32_t g0 = (gFromU[u[c]] + gFromV[v[c]]) >> 15;
            const int32_t b0 = bFromU[u[c]];
            const int32_t r1 = rFromV[v[c + 1]];
            const int32_t g1 = (gFromU[u[c + 1]] + gFromV[v[c + 1]]) >> 15;
            const int32_t b1 = bFromU[u[c + 1]];
            uint8_t* p0 = out0 + x * 3;
            uint8_t* p1 = out1 + x * 3;
            writePixel(p0, y0[x], r0, g0, b0);
            writePixel(p0 + 3, y0[x + 1], r0, g0, b0);
            writePixel(p0 + 6, y0[x + 2], r1, g1, b1);
            writePixel(p0 + 9, y0[x + 3], r1, g1, b1);
            writePixel(p1, y1[x], r0, g0, b0);
            writePixel(p1 + 3, y1[x + 1], r0, g0, b0);
            writePixel(p1 + 6, y1[x + 2], r1, g1, b1);
            writePixel(p1 + 9, y1[x + 3], r1, g1, b1);
        }
    }
    return true;
}
