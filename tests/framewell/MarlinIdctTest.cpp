/*
 * Holds `marlin::idct` to the limits of the IEEE accuracy test. Random pixel blocks go through a
 * double-precision forward transform, are rounded to integer coefficients and then come back
 * twice: through the double-precision inverse and through `idct`, which works in place on its
 * block. The differences are summed per pixel position over 10000 blocks and checked as peak, mean
 * square and mean, once for each value range and sign.
 */
#include "marlin/Idct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The pseudo-random generator of the IEEE accuracy test.
class IeeeRandom {
public:
    // Answers integers from -low to high: the masked state is less than the divisor, so x stays
    // below low + high + 1. For 5 and 5, x lies between 0 and 11 and the answer between -5 and 5.
    int next(int low, int high) {
        _state = _state * 1103515245 + 12345;
        long value = long(_state & 0x7ffffffe);
        double x = double(value) / double(0x7fffffff) * (low + high + 1);
        return int(x) - low;
    }

private:
    uint32_t _state = 1;
};

double cosine(int k, int n) {
    double c = std::cos((2 * n + 1) * k * M_PI / 16);
    return k == 0 ? c * M_SQRT1_2 : c;
}

// Separable double-precision transforms: forward when `inverse` is false.
void transform(const double* in, double* out, bool inverse) {
    double tmp[64];
    for (int y = 0; y < 8; ++y)
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int x = 0; x < 8; ++x)
                sum += in[8 * y + x] * (inverse ? cosine(x, u) : cosine(u, x));
            // Half in each pass makes the quarter of the 8x8 transform: a flat block of 100 holds
            // about 283 after the rows and 800 as its DC coefficient.
            tmp[8 * y + u] = sum / 2;
        }
    for (int x = 0; x < 8; ++x)
        for (int v = 0; v < 8; ++v) {
            double sum = 0;
            for (int y = 0; y < 8; ++y)
                sum += tmp[8 * y + x] * (inverse ? cosine(y, v) : cosine(v, y));
            out[8 * v + x] = sum / 2;
        }
}

struct Range {
    int low, high, sign;
};

class MarlinIdctTest : public ::testing::TestWithParam<Range> {};

TEST_P(MarlinIdctTest, MeetsTheIeeeAccuracy) {
    const Range& range = GetParam();
    constexpr int kBlocks = 10000;
    IeeeRandom random;
    double errorSum[64] = {}, squareSum[64] = {};
    int peak = 0;
    for (int n = 0; n < kBlocks; ++n) {
        double pixels[64], coefficients[64], reference[64];
        for (double& p : pixels)
            p = range.sign * random.next(range.low, range.high);
        transform(pixels, coefficients, false);
        int16_t block[64];
        for (int i = 0; i < 64; ++i) {
            // The clamp does take effect: a flat block of 300 gives 2400. Both inverses must start
            // from the same rounded and clamped values.
            coefficients[i] = std::clamp(std::round(coefficients[i]), -2048.0, 2047.0);
            block[i] = int16_t(coefficients[i]);
        }
        transform(coefficients, reference, true);
        marlin::idct(block);
        for (int i = 0; i < 64; ++i) {
            int expected = int(std::clamp(std::round(reference[i]), -256.0, 255.0));
            int error = block[i] - expected;
            peak = std::max(peak, std::abs(error));
            errorSum[i] += error;
            squareSum[i] += error * error;
        }
    }
    EXPECT_LE(peak, 1);
    double totalError = 0, totalSquare = 0;
    for (int i = 0; i < 64; ++i) {
        EXPECT_LE(squareSum[i] / kBlocks, 0.06) << "pixel " << i;
        EXPECT_LE(std::abs(errorSum[i]) / kBlocks, 0.015) << "pixel " << i;
        totalError += errorSum[i];
        totalSquare += squareSum[i];
    }
    EXPECT_LE(totalSquare / (64.0 * kBlocks), 0.02);
    EXPECT_LE(std::abs(totalError) / (64.0 * kBlocks), 0.0015);
}

INSTANTIATE_TEST_SUITE_P(Ranges, MarlinIdctTest,
                         ::testing::Values(Range{256, 255, 1}, Range{5, 5, 1}, Range{300, 300, 1},
                                           Range{256, 255, -1}, Range{5, 5, -1}, Range{300, 300, -1}));

TEST(MarlinIdctZeroTest, ZeroInTurnsIntoZeroOut) {
    int16_t block[64] = {};
    marlin::idct(block);
    EXPECT_TRUE(std::all_of(std::begin(block), std::end(block), [](int16_t v) { return v == 0; }));
}

} // namespace
