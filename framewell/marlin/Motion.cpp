/*
 * Builds motion-compensated predictions with SSE2, eight pixels per step. The two predict
 * functions split a vector into a whole-sample position and half-sample flags, hold the position
 * inside the bordered plane and leave the filtering to interpolate. A reference must have been
 * through extendBorders first, because reads run past the picture edge instead of being checked
 * per pixel. The averaging function merges a second prediction into the first.
 */
#include "Motion.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace marlin {

namespace {

inline __m128i load8(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

inline void store8(uint8_t* p, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

// (a + b + 1 - roundingType) >> 1, eight pixels.
inline __m128i average2(__m128i a, __m128i b, int roundingType) {
    // The instruction rounds up. Subtracting the low bit of a ^ b turns that into rounding down
    // when the sum is odd: 3 and 4 give 4, or 3 with roundingType 1.
    __m128i up = _mm_avg_epu8(a, b);
    return roundingType ? _mm_sub_epi8(up, _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1))) : up;
}

// Eight pixels at a time: copy, horizontal, vertical or four-point average of the half-sample case.
void interpolate(uint8_t* d, int ds, const uint8_t* s, int ss, int w, int h, int halfX, int halfY,
                 int roundingType) {
    const __m128i zero = _mm_setzero_si128();
    // Four pixels summing to 6 give (6 + 2) >> 2 = 2, or (6 + 1) >> 2 = 1 with roundingType 1. The
    // largest sum, 1020, fits the 16-bit lanes.
    const __m128i bias = _mm_set1_epi16(int16_t(2 - roundingType));
    for (int y = 0; y < h; ++y, d += ds, s += ss)
        for (int x = 0; x < w; x += 8) {
            const uint8_t* p = s + x;
            __m128i v;
            if (!halfX && !halfY) {
                v = load8(p);
            } else if (!halfY) {
                // The half-sample cases read one column or row past the block, which the position
                // clamp allows for.
                v = average2(load8(p), load8(p + 1), roundingType);
            } else if (!halfX) {
                v = average2(load8(p), load8(p + ss), roundingType);
            } else {
                __m128i sum = _mm_add_epi16(
                    _mm_add_epi16(_mm_unpacklo_epi8(load8(p), zero), _mm_unpacklo_epi8(load8(p + 1), zero)),
                    _mm_add_epi16(_mm_unpacklo_epi8(load8(p + ss), zero), _mm_unpacklo_epi8(load8(p + ss + 1), zero)));
                sum = _mm_srli_epi16(_mm_add_epi16(sum, bias), 2);
                v = _mm_packus_epi16(sum, sum);
            }
            // Eight bytes are written whatever w is, so w must be a multiple of 8.
            store8(d + x, v);
        }
}

} // namespace

void predictBlock(uint8_t* destination, int destinationStride, const Plane& reference, int x, int y, int vx,
                  int vy, int w, int h, int roundingType) {
    // Beyond the edge every column (row) of the border equals the edge one, so a block wholly outside
    // reads the same as one just outside.
    int fx = std::clamp(x + (vx >> 1), -(w + 1), reference.width);
    // The shift floors, so -3 becomes row -2 plus a half, or -1.5. At the low limit the h + 1 rows
    // read are -(h + 1) to -1, all of them border.
    int fy = std::clamp(y + (vy >> 1), -(h + 1), reference.height);
    const uint8_t* source = reference.data + fy * reference.stride + fx;
    interpolate(destination, destinationStride, source, reference.stride, w, h, vx & 1, vy & 1, roundingType);
}

void predictField(uint8_t* destination, int destinationStride, const Plane& reference, int referenceField,
                  int x, int y, int vx, int vy, int w, int h, int roundingType) {
    // A field is a plane of every second row; y and h count field rows.
    Plane field = {reference.data + referenceField * reference.stride, reference.stride * 2, reference.width,
                   (reference.height + 1 - referenceField) / 2};
    // The limits count field rows, two frame rows apiece, so 8 rows reach about 18 frame rows out,
    // within the luma border of 32.
    int fx = std::clamp(x + (vx >> 1), -(w + 1), field.width);
    int fy = std::clamp(y + (vy >> 1), -(h + 1), field.height);
    const uint8_t* source = field.data + fy * field.stride + fx;
    interpolate(destination, destinationStride, source, field.stride, w, h, vx & 1, vy & 1, roundingType);
}

void averageInto(uint8_t* destination, int destinationStride, const uint8_t* other, int otherStride, int w,
                 int h) {
    // Halves round up here, whatever rounding the two predictions used.
    for (int y = 0; y < h; ++y, destination += destinationStride, other += otherStride)
        for (int x = 0; x < w; x += 8)
            store8(destination + x, _mm_avg_epu8(load8(destination + x), load8(other + x)));
}

void copyBlock(uint8_t* destination, int destinationStride, const uint8_t* source, int sourceStride, int w,
               int h) {
    for (int y = 0; y < h; ++y, destination += destinationStride, source += sourceStride)
        std::memcpy(destination, source, std::size_t(w));
}

void extendBorders(Picture& picture) {
    for (int p = 0; p < 3; ++p) {
        Plane& plane = picture.plane[p];
        int border = p == 0 ? kLumaBorder : kChromaBorder;
        // The sides go first, since the rows copied below take their side borders with them.
        for (int y = 0; y < plane.height; ++y) {
            uint8_t* row = plane.data + y * plane.stride;
            std::memset(row - border, row[0], std::size_t(border));
            std::memset(row + plane.width, row[plane.width - 1], std::size_t(border));
        }
        const uint8_t* top = plane.data - border;
        const uint8_t* bottom = plane.data + (plane.height - 1) * plane.stride - border;
        // The span covers both side borders, so the corners are filled by the same copies.
        std::size_t span = std::size_t(plane.width + 2 * border);
        for (int y = 1; y <= border; ++y) {
            std::memcpy(plane.data - y * plane.stride - border, top, span);
            std::memcpy(plane.data + (plane.height - 1 + y) * plane.stride - border, bottom, span);
        }
    }
}

} // namespace marlin
