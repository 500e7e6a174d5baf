/*
 * Converts decoded 4:2:0 pictures into the caller's pixel layout: packed 4:2:2, planar YV12, or
 * RGB with 32, 24 or 16 bits per pixel. A type number is turned into a function pointer by
 * writerFor, while writerDirection supplies the sign for the row count passed to that writer. The
 * packed and RGB writers walk the output from its first row and map each output row to a picture
 * row, so a negative count flips the image. Nothing is kept between calls.
 */
#include "Writers.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace marlin {

namespace {

// Output row r of a picture of `rows` rows (negative: bottom-up) holds picture row rowOf(r).
inline int pictureRow(int r, int rows) {
    // With rows = -480, output row 0 takes picture row 479 and output row 479 takes picture row 0.
    return rows < 0 ? -rows - 1 - r : r;
}

// Both flags are template parameters, so byte order and chroma row choice are fixed for each
// instantiation and all of them fit the one Writer signature.
template <bool Uyvy, bool Interlaced>
void writePacked(const uint8_t* y, int yStride, const uint8_t* cb, const uint8_t* cr, int cStride,
                 uint8_t* output, int width, int rows, int stride) {
    int height = std::abs(rows);
    for (int r = 0; r < height; ++r) {
        int row = pictureRow(r, rows);
        // Interlaced chroma keeps the fields apart: even lines use even chroma rows and odd lines
        // odd ones. Rows 0 to 3 take chroma rows 0, 1, 0, 1 and rows 4 to 7 take 2, 3, 2, 3, where
        // the progressive rule gives 0, 0, 1, 1 and 2, 2, 3, 3.
        int chromaRow = Interlaced ? (row / 4) * 2 + (row & 1) : row / 2;
        const uint8_t* ly = y + row * yStride;
        const uint8_t* lu = cb + chromaRow * cStride;
        const uint8_t* lv = cr + chromaRow * cStride;
        uint8_t* out = output + std::size_t(r) * std::size_t(stride) * 2;
        int x = 0;
        // Sixteen luma samples and eight of each chroma make 32 output bytes. The loads and stores
        // are the unaligned kind, so neither the planes nor the output need 16-byte alignment.
        for (; x + 16 <= width; x += 16) {
            __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ly + x));
            __m128i u = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lu + x / 2));
            __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lv + x / 2));
            __m128i uv = _mm_unpacklo_epi8(u, v);
            // The first operand lands on the even bytes, so swapping the operands is all that
            // separates U Y V Y from Y U Y V.
            __m128i low = Uyvy ? _mm_unpacklo_epi8(uv, luma) : _mm_unpacklo_epi8(luma, uv);
            __m128i high = Uyvy ? _mm_unpackhi_epi8(uv, luma) : _mm_unpackhi_epi8(luma, uv);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 16), high);
        }
        // The remainder goes in pairs: a width of 21 leaves pairs at x = 16 and 18 and a single
        // pixel at x = 20.
        for (; x < width; x += 2) {
            uint8_t* o = out + 2 * x;
            uint8_t y0 = ly[x], u = lu[x / 2], v = lv[x / 2];
            if (x + 1 < width) {
                uint8_t y1 = ly[x + 1];
                if (Uyvy) {
                    o[0] = u, o[1] = y0, o[2] = v, o[3] = y1;
                } else {
                    o[0] = y0, o[1] = u, o[2] = y1, o[3] = v;
                }
            } else if (Uyvy) {
                // An odd last pixel gets only two bytes, so its V sample is dropped and nothing is
                // written beyond the width.
                o[0] = u, o[1] = y0;
            } else {
                o[0] = y0, o[1] = u;
            }
        }
    }
}

// The sign of `rows` is ignored: the planes are written top-down, which agrees with the +1 that
// writerDirection gives type 3.
void writeYv12(const uint8_t* y, int yStride, const uint8_t* cb, const uint8_t* cr, int cStride,
               uint8_t* output, int width, int rows, int stride) {
    int height = std::abs(rows);
    // Odd sizes round up, so a width of 5 copies 3 chroma samples per row.
    int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2, chromaStride = stride / 2;
    for (int r = 0; r < height; ++r)
        std::memcpy(output + std::size_t(r) * std::size_t(stride), y + r * yStride, std::size_t(width));
    // Cr comes straight after the luma plane and Cb after Cr; swapping them would exchange the
    // colours.
    uint8_t* v = output + std::size_t(stride) * std::size_t(height);
    uint8_t* u = v + std::size_t(chromaStride) * std::size_t(chromaHeight);
    for (int r = 0; r < chromaHeight; ++r) {
        std::memcpy(v + std::size_t(r) * std::size_t(chromaStride), cr + r * cStride, std::size_t(chromaWidth));
        std::memcpy(u + std::size_t(r) * std::size_t(chromaStride), cb + r * cStride, std::size_t(chromaWidth));
    }
}

enum class Rgb { Bgr32, Bgr24, Rgb555, Rgb565 };

// BT.601 in 16-bit fixed point, eight pixels at a time: each product is the high half of a 16 x 16
// bit product, the sums saturate.
inline void convertEight(const uint8_t* ly, const uint8_t* lu, const uint8_t* lv, uint8_t* r8, uint8_t* g8,
                         uint8_t* b8) {
    const __m128i zero = _mm_setzero_si128();
    __m128i y = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ly)), zero);
    // Each chroma sample serves two neighbouring pixels, so only four of each are read. Callers
    // must pass an even x for the pairs to line up.
    uint8_t us[8], vs[8];
    for (int i = 0; i < 8; ++i)
        us[i] = lu[i / 2], vs[i] = lv[i / 2];
    __m128i u = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(us)), zero);
    __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(vs)), zero);
    // The saturating subtraction holds luma below 16 at zero. The shift by 3 makes each
    // coefficient count in 1/8192 steps, because a signed 16-bit factor taken through the high
    // half alone could not reach 0.5.
    y = _mm_slli_epi16(_mm_subs_epu16(y, _mm_set1_epi16(16)), 3);
    u = _mm_slli_epi16(_mm_sub_epi16(u, _mm_set1_epi16(128)), 3);
    v = _mm_slli_epi16(_mm_sub_epi16(v, _mm_set1_epi16(128)), 3);
    // Luma 235 gives 219 * 8 = 1752, and 1752 * 0x2568 >> 16 = 255, full white when both chroma
    // samples are 128.
    __m128i yy = _mm_mulhi_epi16(y, _mm_set1_epi16(0x2568));
    __m128i r = _mm_adds_epi16(yy, _mm_mulhi_epi16(v, _mm_set1_epi16(0x3343)));
    __m128i g = _mm_subs_epi16(_mm_subs_epi16(yy, _mm_mulhi_epi16(u, _mm_set1_epi16(0x0C92))),
                               _mm_mulhi_epi16(v, _mm_set1_epi16(0x1A1E)));
    __m128i b = _mm_adds_epi16(yy, _mm_mulhi_epi16(u, _mm_set1_epi16(0x40CF)));
    // Packing clamps the signed sums to 0..255, so out-of-range colours do not wrap.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(r8), _mm_packus_epi16(r, r));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(g8), _mm_packus_epi16(g, g));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b8), _mm_packus_epi16(b, b));
}

template <Rgb Kind>
void writeRgb(const uint8_t* y, int yStride, const uint8_t* cb, const uint8_t* cr, int cStride,
              uint8_t* output, int width, int rows, int stride) {
    constexpr int bytes = Kind == Rgb::Bgr32 ? 4 : Kind == Rgb::Bgr24 ? 3 : 2;
    int height = std::abs(rows);
    for (int r = 0; r < height; ++r) {
        int row = pictureRow(r, rows);
        const uint8_t* ly = y + row * yStride;
        const uint8_t* lu = cb + (row / 2) * cStride;
        const uint8_t* lv = cr + (row / 2) * cStride;
        uint8_t* out = output + std::size_t(r) * std::size_t(stride) * bytes;
        for (int x = 0; x < width; x += 8) {
            // The picture planes carry borders, so reading eight pixels past the width stays inside them.
            uint8_t red[8], green[8], blue[8];
            convertEight(ly + x, lu + x / 2, lv + x / 2, red, green, blue);
            // Eight pixels are always converted but only those inside the width are stored: width
            // 20 keeps 4 of the last group.
            int count = std::min(8, width - x);
            for (int i = 0; i < count; ++i) {
                uint8_t* o = out + (x + i) * bytes;
                if constexpr (Kind == Rgb::Bgr32) {
                    o[0] = blue[i], o[1] = green[i], o[2] = red[i], o[3] = 0;
                } else if constexpr (Kind == Rgb::Bgr24) {
                    o[0] = blue[i], o[1] = green[i], o[2] = red[i];
                } else {
                    uint16_t value = Kind == Rgb::Rgb555
                                         ? uint16_t((red[i] >> 3) << 10 | (green[i] >> 3) << 5 | blue[i] >> 3)
                                         : uint16_t((red[i] >> 3) << 11 | (green[i] >> 3) << 6 | blue[i] >> 3);
                    // The low byte goes first whatever the host's byte order: pure red in Rgb555
                    // is 0x7C00, stored as 00 7C.
                    o[0] = uint8_t(value), o[1] = uint8_t(value >> 8);
                }
            }
        }
    }
}

} // namespace

// Types 8 to 11 reuse the RGB writers of types 4 to 7; the two groups differ only in the direction
// from writerDirection, so both functions must change together.
Writer writerFor(int type) {
    switch (type) {
    case 1:
        return writePacked<false, false>;
    case 2:
        return writePacked<true, false>;
    case 3:
        return writeYv12;
    case 4:
    case 8:
        return writeRgb<Rgb::Bgr32>;
    case 5:
    case 9:
        return writeRgb<Rgb::Bgr24>;
    case 6:
    case 10:
        return writeRgb<Rgb::Rgb555>;
    case 7:
    case 11:
        return writeRgb<Rgb::Rgb565>;
    case 12:
        return writePacked<false, true>;
    default:
        return nullptr;
    }
}

int writerDirection(int type) {
    return type >= 4 && type <= 7 ? -1 : 1;
}

} // namespace marlin
