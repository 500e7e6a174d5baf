/*
 * Decodes the coefficients of one 8x8 MPEG-4 Visual block and dequantises them into the caller's
 * array. intra predicts the DC, and on request the first row or column, from neighbouring blocks,
 * then stores its own values for later blocks, so neighbours have to be decoded first. inter uses
 * no neighbours. Both read their symbols through coefficients and answer false on an invalid code.
 */
#include "Blocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>

namespace marlin {

namespace {

constexpr int16_t kDcUnavailable = 1024;
// The low byte covers positions 0 to 7, the first row; bit 0 of each other byte covers 8, 16 and
// so on to 56, the first column.
constexpr uint64_t kFirstRowAndColumn = 0x01010101010101FFull;

inline void clear(int16_t* block) {
    // Written out: a loop here turns into a slow string store.
    __m128i* b = reinterpret_cast<__m128i*>(block);
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(b + 0, zero), _mm_storeu_si128(b + 1, zero), _mm_storeu_si128(b + 2, zero);
    _mm_storeu_si128(b + 3, zero), _mm_storeu_si128(b + 4, zero), _mm_storeu_si128(b + 5, zero);
    _mm_storeu_si128(b + 6, zero), _mm_storeu_si128(b + 7, zero);
}

inline int16_t saturate(int value) {
    return int16_t(std::clamp(value, -2048, 2047));
}

// Integer division rounded to the nearest, halves away from zero.
inline int roundedDivide(int a, int b) {
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

} // namespace

// Indices 0 to 3 are luma, the others chroma: q = 10 gives 18 for luma and 11 for chroma.
int dcScaler(int index, int q) {
    if (index < 4)
        return q <= 4 ? 8 : q <= 8 ? 2 * q : q <= 24 ? q + 8 : 2 * q - 16;
    return q <= 4 ? 8 : q <= 24 ? (q + 13) / 2 : q - 6;
}

// Finds the stored prediction of a block or, through dx and dy, of its neighbour. For macroblock
// column 3 and dx = -1, luma block 0 gives bx = 5, in column 2, while block 1 gives 6, still in
// column 3.
BlockPrediction& BlockDecoder::entry(int mbx, int mby, int index, int dx, int dy) {
    int bx = index < 4 ? 2 * mbx + (index & 1) + dx : mbx + dx;
    int by = index < 4 ? 2 * mby + (index >> 1) + dy : mby + dy;
    int ox = index < 4 ? bx >> 1 : bx, oy = index < 4 ? by >> 1 : by;
    // A neighbour that precedes the packet's first macroblock counts as unavailable, so prediction
    // does not cross into an earlier packet.
    if (bx >= 0 && by >= 0 && (ox != mbx || oy != mby) && oy * _s.mbCols + ox < _s.packetStart)
        return _s.unavailable;
    // The added 1 makes room for a border, so position -1 lands on index 0.
    if (index < 4)
        return _s.luma[(by + 1) * kLumaGridStride + bx + 1];
    return _s.chroma[index - 4][(by + 1) * kChromaGridStride + bx + 1];
}

void BlockDecoder::resetPrediction(int mbx, int mby) {
    for (int index = 0; index < 6; ++index) {
        BlockPrediction& e = entry(mbx, mby, index, 0, 0);
        std::memset(&e, 0, sizeof e);
        e.dc = kDcUnavailable;
    }
}

// Passes each level to place at its scan position, until a symbol is marked last or position 63 is
// passed. A run that leads beyond 63 drops its coefficient and still answers true.
template <typename Place>
bool BlockDecoder::coefficients(int start, const uint8_t* scan, int intra, Place place) {
    const Coefficient* table = _t.coefficient[intra];
    for (int i = start;;) {
        // The longest code and its sign bit in one look.
        uint32_t window = _bits.peek(kCoefficientBits + 1);
        Coefficient c = table[window >> 1];
        if (c.length == 0)
            return false;
        int last, run, level;
        if (c.level != 0) {
            _bits.skip(c.length);
            // The code length includes the sign bit, which is therefore the last of the c.length
            // bits at the top of the window.
            bool negative = (window >> (kCoefficientBits + 1 - c.length)) & 1;
            last = c.last, run = c.run, level = negative ? -c.level : c.level;
        } else {
            _bits.skip(c.length);
            int form = _bits.bit() ? (_bits.bit() ? 3 : 2) : 1;
            if (form != 3) {
                // The first form adds the table's largest level for the run, the second its largest
                // run (plus one) for the level.
                Coefficient e = table[_bits.peek(kCoefficientBits)];
                if (e.length == 0 || e.level == 0)
                    return false;
                // Leaves the sign bit unread, because the level has to be extended as a magnitude
                // first.
                _bits.skip(e.length - 1);
                last = e.last, run = e.run, level = e.level;
                if (form == 1)
                    level += _t.maxLevel[intra][last][run];
                else
                    run += _t.maxRun[intra][last][level] + 1;
                if (_bits.bit())
                    level = -level;
            } else {
                last = int(_bits.read(1));
                run = int(_bits.read(6));
                _bits.skip(1);
                level = int(_bits.read(12));
                _bits.skip(1);
                // The 12 bits are two's complement: 4095 stands for -1.
                if (level >= 2048)
                    level -= 4096;
                if (level == 0)
                    return false;
            }
        }
        i += run;
        if (i > 63)
            return true;
        place(scan[i], level);
        ++i;
        if (last || i > 63)
            return true;
    }
}

bool BlockDecoder::intra(int16_t* block, int mbx, int mby, int index, int q, bool acPrediction, bool dcVlc,
                         bool coded) {
    clear(block);
    int start = 0;
    if (dcVlc) {
        Vlc size = _t.dcSize[index < 4 ? 0 : 1][_bits.peek(kDcBits)];
        if (size.length == 0)
            return false;
        _bits.skip(size.length);
        int difference = 0;
        if (size.value > 0) {
            difference = int(_bits.read(size.value));
            // A clear top bit marks a negative difference: with size 3, binary 101 is 5 and 010 is
            // 2 - 7 = -5.
            if ((difference >> (size.value - 1)) == 0)
                difference -= (1 << size.value) - 1;
            if (size.value > 8)
                _bits.skip(1);
        }
        block[0] = int16_t(difference);
        start = 1;
    }
    const BlockPrediction& left = entry(mbx, mby, index, -1, 0);
    const BlockPrediction& aboveLeft = entry(mbx, mby, index, -1, -1);
    const BlockPrediction& above = entry(mbx, mby, index, 0, -1);
    // Predicts along the smaller DC change: with left and above-left 1024 and above 800, 0 < 224
    // chooses above.
    bool fromAbove = std::abs(left.dc - aboveLeft.dc) < std::abs(aboveLeft.dc - above.dc);
    const uint8_t* scan = _s.alternateVerticalScan ? _t.alternateVertical
                          : acPrediction          ? (fromAbove ? _t.alternateHorizontal : _t.alternateVertical)
                                                  : _t.zigzag;
    // Positions that may hold a coefficient: those decoded and, with AC prediction, the first row and
    // column.
    uint64_t present = acPrediction ? kFirstRowAndColumn : 0;
    if (coded && !coefficients(start, scan, 1, [block, &present](int at, int level) {
            block[at] = saturate(level);
            present |= uint64_t(1) << at;
        }))
        return false;

    int scaler = dcScaler(index, q);
    const BlockPrediction& predictor = fromAbove ? above : left;
    // The stored DC is dequantised, so it is divided back first: 1024 with scaler 18 adds 57.
    block[0] = saturate(block[0] + roundedDivide(predictor.dc, scaler));
    if (acPrediction) {
        int pq = std::max<int>(predictor.quantiser, 1);
        for (int i = 1; i < 8; ++i) {
            int16_t& c = fromAbove ? block[i] : block[8 * i];
            int neighbour = fromAbove ? predictor.row[i - 1] : predictor.column[i - 1];
            // Rescales a neighbour coded with another quantiser: 6 at pq = 4 becomes 24 / 8 = 3 at
            // q = 8.
            c = saturate(c + (pq == q ? neighbour : roundedDivide(neighbour * pq, q)));
        }
    }
    BlockPrediction& own = entry(mbx, mby, index, 0, 0);
    own.dc = saturate(block[0] * scaler);
    // The border has to be saved before the loop below dequantises the block in place, since AC
    // prediction works on quantised values.
    for (int i = 1; i < 8; ++i) {
        own.row[i - 1] = block[i];
        own.column[i - 1] = block[8 * i];
    }
    own.quantiser = uint8_t(q);

    block[0] = own.dc;
    int odd = (q & 1) ? q : q - 1;
    // The DC is already final, so its bit is dropped; each round then clears the lowest set bit,
    // visiting only positions that may be nonzero.
    for (present &= ~uint64_t(1); present != 0; present &= present - 1) {
        int i = __builtin_ctzll(present);
        if (int c = block[i]; c != 0)
            block[i] = _s.quantType ? saturate(c * _s.intraMatrix[i] * q / 8)
                                    : saturate(c > 0 ? 2 * q * c + odd : 2 * q * c - odd);
    }
    return true;
}

bool BlockDecoder::inter(int16_t* block, int q) {
    clear(block);
    const uint8_t* scan = _s.alternateVerticalScan ? _t.alternateVertical : _t.zigzag;
    if (!_s.quantType) {
        int odd = (q & 1) ? q : q - 1;
        return coefficients(0, scan, 0, [block, q, odd](int at, int c) {
            block[at] = saturate(c > 0 ? 2 * q * c + odd : 2 * q * c - odd);
        });
    }
    int sum = 0;
    const uint8_t* matrix = _s.interMatrix;
    bool valid = coefficients(0, scan, 0, [&](int at, int c) {
        // Level -2 with matrix entry 16 and q = 4 gives -5 * 16 * 4 / 16 = -20.
        block[at] = saturate((2 * c + (c > 0 ? 1 : -1)) * matrix[at] * q / 16);
        sum += block[at];
    });
    // Mismatch control: the sum of the coefficients is made odd through the last one.
    if ((sum & 1) == 0)
        block[63] ^= 1;
    return valid;
}

} // namespace marlin
