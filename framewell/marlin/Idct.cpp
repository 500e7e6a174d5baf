/*
 * Turns 8x8 coefficient blocks into spatial differences with SSE2, then stores them or puts them
 * into pixels. The three public functions share transform, which only reads the block and leaves
 * one row of results per register; they differ in what they do with those registers. transform
 * runs the same one-dimensional pass twice with a transpose before each, so rows and columns are
 * both handled eight lanes at a time. The shifts and rounding constants fix the exact result, and
 * later pictures are predicted from it, so changing them would make the prediction drift.
 */
#include "Idct.h"

#include <algorithm>
#include <emmintrin.h>

namespace marlin {

namespace {

// Fixed-point cosines: 2048 * sqrt(2) * cos(k * pi / 16).
constexpr int W1 = 2841, W2 = 2676, W3 = 2408, W5 = 1609, W6 = 1108, W7 = 565;

// kA * a + kB * b in 32-bit lanes, for the four low (high) 16-bit lanes of a and b.
template <int kA, int kB>
inline __m128i products(__m128i a, __m128i b, bool high) {
    // Unpacking puts a in the even lanes and b in the odd ones, which is why kA comes lowest in
    // each pair of factors.
    __m128i pairs = high ? _mm_unpackhi_epi16(a, b) : _mm_unpacklo_epi16(a, b);
    return _mm_madd_epi16(pairs, _mm_set_epi16(kB, kA, kB, kA, kB, kA, kB, kA));
}

inline __m128i widen(__m128i a, bool high) {
    // Doubling each value into a 32-bit lane and shifting down arithmetically keeps the sign: -3
    // becomes 0xFFFDFFFD, then -3.
    return _mm_srai_epi32(high ? _mm_unpackhi_epi16(a, a) : _mm_unpacklo_epi16(a, a), 16);
}

// 128 + 32 + 16 + 4 + 1 = 181, close to 256 / sqrt(2). SSE2 has no instruction for the low half of
// a 32-bit product, hence the shifts and adds.
inline __m128i times181(__m128i v) {
    return _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(v, 7), _mm_slli_epi32(v, 5)),
                         _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(v, 4), _mm_slli_epi32(v, 2)), v));
}

// One separable pass over eight lanes: b[k] holds coefficient k of each lane's row (or column);
// the column pass rounds in between as the row pass does not. Exact 32-bit arithmetic.
template <bool Column>
void pass(__m128i* b) {
    __m128i out[2][8];
    for (int half = 0; half < 2; ++half) {
        bool high = half == 1;
        // The factor of coefficients 0 and 4 is exactly 2048, so a shift by 11 replaces the
        // product. The column pass shifts by 8 because its other products lose 3 bits below, which
        // keeps all terms on one scale.
        constexpr int kShift = Column ? 8 : 11;
        __m128i x1 = _mm_slli_epi32(widen(b[4], high), kShift);
        // 8192 and 128 are half of the final divisors 1 << 14 and 1 << 8. Through x0 they reach
        // all eight outputs, so the last shifts round.
        __m128i x0 = _mm_add_epi32(_mm_slli_epi32(widen(b[0], high), kShift), _mm_set1_epi32(Column ? 8192 : 128));
        __m128i x4 = products<W1, W7>(b[1], b[7], high);
        __m128i x5 = products<W7, -W1>(b[1], b[7], high);
        __m128i x6 = products<W5, W3>(b[5], b[3], high);
        __m128i x7 = products<W3, -W5>(b[5], b[3], high);
        __m128i x2 = products<W6, -W2>(b[2], b[6], high);
        __m128i x3 = products<W2, W6>(b[2], b[6], high);
        if (Column) {
            const __m128i four = _mm_set1_epi32(4);
            x4 = _mm_srai_epi32(_mm_add_epi32(x4, four), 3);
            x5 = _mm_srai_epi32(_mm_add_epi32(x5, four), 3);
            x6 = _mm_srai_epi32(_mm_add_epi32(x6, four), 3);
            x7 = _mm_srai_epi32(_mm_add_epi32(x7, four), 3);
            x2 = _mm_srai_epi32(_mm_add_epi32(x2, four), 3);
            x3 = _mm_srai_epi32(_mm_add_epi32(x3, four), 3);
        }
        __m128i x8 = _mm_add_epi32(x0, x1);
        x0 = _mm_sub_epi32(x0, x1);
        x1 = _mm_add_epi32(x4, x6);
        x4 = _mm_sub_epi32(x4, x6);
        x6 = _mm_add_epi32(x5, x7);
        x5 = _mm_sub_epi32(x5, x7);
        x7 = _mm_add_epi32(x8, x3);
        x8 = _mm_sub_epi32(x8, x3);
        x3 = _mm_add_epi32(x0, x2);
        x0 = _mm_sub_epi32(x0, x2);
        const __m128i half128 = _mm_set1_epi32(128);
        x2 = _mm_srai_epi32(_mm_add_epi32(times181(_mm_add_epi32(x4, x5)), half128), 8);
        x4 = _mm_srai_epi32(_mm_add_epi32(times181(_mm_sub_epi32(x4, x5)), half128), 8);
        constexpr int kOut = Column ? 14 : 8;
        __m128i* o = out[half];
        // Outputs k and 7 - k share the same even part and take the odd part with opposite signs.
        o[0] = _mm_srai_epi32(_mm_add_epi32(x7, x1), kOut);
        o[1] = _mm_srai_epi32(_mm_add_epi32(x3, x2), kOut);
        o[2] = _mm_srai_epi32(_mm_add_epi32(x0, x4), kOut);
        o[3] = _mm_srai_epi32(_mm_add_epi32(x8, x6), kOut);
        o[4] = _mm_srai_epi32(_mm_sub_epi32(x8, x6), kOut);
        o[5] = _mm_srai_epi32(_mm_sub_epi32(x0, x4), kOut);
        o[6] = _mm_srai_epi32(_mm_sub_epi32(x3, x2), kOut);
        o[7] = _mm_srai_epi32(_mm_sub_epi32(x7, x1), kOut);
    }
    for (int k = 0; k < 8; ++k) {
        // Joins lanes 0..3 and 4..7 again, saturating to 16 bits.
        b[k] = _mm_packs_epi32(out[0][k], out[1][k]);
        if (Column)
            b[k] = _mm_min_epi16(_mm_max_epi16(b[k], _mm_set1_epi16(-256)), _mm_set1_epi16(255));
    }
}

// Interleaves 16-bit, then 32-bit, then 64-bit units, so r[k] ends up with lane k of all eight
// inputs. Every input is read before the first write, which makes it work in place.
void transpose(__m128i* r) {
    __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
    __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
    __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
    __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
    __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    r[0] = _mm_unpacklo_epi64(b0, b4), r[1] = _mm_unpackhi_epi64(b0, b4);
    r[2] = _mm_unpacklo_epi64(b1, b5), r[3] = _mm_unpackhi_epi64(b1, b5);
    r[4] = _mm_unpacklo_epi64(b2, b6), r[5] = _mm_unpackhi_epi64(b2, b6);
    r[6] = _mm_unpacklo_epi64(b3, b7), r[7] = _mm_unpackhi_epi64(b3, b7);
}

// The spatial differences of a block, one register a row.
void transform(const int16_t* block, __m128i* rows) {
    __m128i others = _mm_setzero_si128();
    for (int k = 0; k < 8; ++k) {
        rows[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * k));
        // Shifting row 0 down by two bytes drops the DC, so `others` is zero exactly when the 63
        // other coefficients are.
        others = _mm_or_si128(others, k == 0 ? _mm_srli_si128(rows[0], 2) : rows[k]);
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(others, _mm_setzero_si128())) == 0xFFFF) {
        // Only the DC: both passes give (8 * DC + 32) >> 6 everywhere.
        int value = std::clamp((block[0] * 8 + 32) >> 6, -256, 255);
        for (int k = 0; k < 8; ++k)
            rows[k] = _mm_set1_epi16(int16_t(value));
        return;
    }
    // pass wants coefficient k of all lanes in register k, so the rows are transposed first. The
    // second transpose restores raster order, in which the registers already suit the column pass.
    transpose(rows);
    pass<false>(rows);
    transpose(rows);
    pass<true>(rows);
}

} // namespace

void idct(int16_t* block) {
    __m128i rows[8];
    transform(block, rows);
    for (int k = 0; k < 8; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * k), rows[k]);
}

void idctPut(int16_t* block, uint8_t* pixels, int stride) {
    __m128i rows[8];
    transform(block, rows);
    // Negative differences become 0, and exactly 8 bytes a row are written, so neighbouring pixels
    // stay untouched.
    for (int k = 0; k < 8; ++k, pixels += stride)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels), _mm_packus_epi16(rows[k], rows[k]));
}

void idctAdd(int16_t* block, uint8_t* pixels, int stride) {
    __m128i rows[8];
    transform(block, rows);
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < 8; ++k, pixels += stride) {
        __m128i p = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels)), zero);
        // A pixel plus a difference in -256..255 fits in 16 bits; the limit to a byte comes with
        // the pack, where 250 + 20 = 270 is stored as 255.
        __m128i sum = _mm_adds_epi16(p, rows[k]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels), _mm_packus_epi16(sum, sum));
    }
}

} // namespace marlin
