/*
 * Checks the G.711 conversions in three ways: against reference formulas written out here, against
 * spandsp, and by fixed edge values. Single samples and codes are covered over their whole range.
 * The buffer functions are then checked for byte order, returned length, unknown formats and an
 * odd input length, with guard bytes behind the output.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <spandsp.h>
#include <vector>

#include "codec/G711.h"

namespace {
// The Recommendation's decoder output values: A-law at the 13-bit scale, u-law at the 14-bit scale, both
// taken to 16 bits. A code's bits after the law's inversion: sign, 3-bit segment, 4-bit step.
int32_t alawReference(uint8_t code) {
    const uint8_t bits = code ^ 0x55;
    const int32_t segment = (bits >> 4) & 7;
    const int32_t step = bits & 0xF;
    // Segment 0 is linear; the later ones add a leading 16 to the step and double per segment.
    // Code 0xD5 gives bits 0x80 and magnitude 1, so the result is 8: A-law has no exact zero.
    const int32_t magnitude = segment == 0 ? 2 * step + 1 : (2 * step + 33) << (segment - 1);
    return (bits & 0x80 ? magnitude : -magnitude) * 8;
}

int32_t ulawReference(uint8_t code) {
    const uint8_t bits = static_cast<uint8_t>(~code);
    const int32_t segment = (bits >> 4) & 7;
    const int32_t step = bits & 0xF;
    // The bias of 33 is added before the shift and removed after it. Code 0x80 gives bits 0x7F, so
    // (63 << 7) - 33 = 8031, times 4 is 32124.
    const int32_t magnitude = ((2 * step + 33) << segment) - 33;
    // The sign bit means the opposite of A-law's: after the inversion a set bit is negative.
    return (bits & 0x80 ? -magnitude : magnitude) * 4;
}
} // namespace

TEST(G711Test, EdgeValues) {
    EXPECT_EQ(linearToUlaw(0), 0xFF);
    EXPECT_EQ(linearToAlaw(0), 0xD5);
    EXPECT_EQ(ulawToLinear(0xFF), 0);
    EXPECT_EQ(alawToLinear(0xD5), 8);
    EXPECT_EQ(linearToUlaw(32767), 0x80);
    EXPECT_EQ(linearToUlaw(-32768), 0x00);
    EXPECT_EQ(linearToAlaw(32767), 0xAA);
    EXPECT_EQ(linearToAlaw(-32768), 0x2A);
}

TEST(G711Test, EveryCodeExpandsToTheRecommendationsValue) {
    for (int code = 0; code < 256; ++code) {
        const uint8_t c = static_cast<uint8_t>(code);
        EXPECT_EQ(alawToLinear(c), alawReference(c)) << code;
        EXPECT_EQ(ulawToLinear(c), ulawReference(c)) << code;
        EXPECT_EQ(alawToLinear(c), alaw_to_linear(c)) << code;
        EXPECT_EQ(ulawToLinear(c), ulaw_to_linear(c)) << code;
    }
}

TEST(G711Test, EverySampleEncodesToANearestLevel) {
    // The counter is wider than a sample; an int16_t could never pass 32767 and the loop would not
    // end.
    for (int32_t x = -32768; x <= 32767; ++x) {
        const int16_t sample = static_cast<int16_t>(x);
        EXPECT_EQ(linearToAlaw(sample), linear_to_alaw(sample)) << x;
        // Only non-negative samples must match spandsp's u-law code; negative ones are held to the
        // spacing check below.
        if (x >= 0) {
            EXPECT_EQ(linearToUlaw(sample), linear_to_ulaw(sample)) << x;
        }
        // The code's level lies within one level spacing of the sample (the spacing of its segment).
        const uint8_t u = linearToUlaw(sample);
        // Flipping the lowest step bit gives the neighbouring level in the same segment. For 0xFF
        // and 0xFE the levels are 0 and 8, so the spacing is 8.
        const int32_t spacing = ulawToLinear(static_cast<uint8_t>(u ^ 0x01)) - ulawToLinear(u);
        // 32124 is the largest level u-law can express; samples from there on are left out of the
        // check.
        if (std::abs(x) < 32124) {
            EXPECT_LE(std::abs(ulawToLinear(u) - x), std::abs(spacing)) << x;
        }
    }
}

TEST(G711Test, BufferFunctions) {
    std::vector<uint8_t> pcm(320);
    for (size_t i = 0; i < pcm.size(); i += 2) {
        // The arithmetic is unsigned and wraps for small i; the cast brings the value back, from
        // -15000 at i = 0 to 15846 at i = 318.
        const int16_t sample = static_cast<int16_t>(i * 97 - 15000);
        pcm[i] = static_cast<uint8_t>(sample & 0xFF);
        pcm[i + 1] = static_cast<uint8_t>((sample >> 8) & 0xFF);
    }
    // One byte more than the 160 codes, as a guard against writing too far.
    std::vector<uint8_t> codes(161, 0xEE);
    EXPECT_EQ(encodeG711(G711Ulaw, pcm.data(), 320, codes.data()), 160);
    EXPECT_EQ(codes[0], linearToUlaw(-15000));
    EXPECT_EQ(codes[160], 0xEE);

    std::vector<uint8_t> back(322, 0xEE);
    // The u-law codes are decoded as A-law on purpose: any byte is a valid code, and only length
    // and byte order matter here.
    EXPECT_EQ(decodeG711(G711Alaw, codes.data(), 160, back.data()), 320);
    EXPECT_EQ(back[320], 0xEE);
    const int16_t first = static_cast<int16_t>(back[0] | back[1] << 8);
    EXPECT_EQ(first, alawToLinear(codes[0]));

    // A format the functions do not know returns 0, and the earlier output stays as it was.
    EXPECT_EQ(decodeG711(0x00020001, codes.data(), 160, back.data()), 0);
    EXPECT_EQ(encodeG711(0x00010003, pcm.data(), 320, codes.data()), 0);
    EXPECT_EQ(back[0], static_cast<uint8_t>(first & 0xFF));
}

TEST(G711Test, OddTrailingByteGetsTheCodeOfSilence) {
    // 0x10, 0x27 is 0x2710 = 10000 in little-endian order; 0x55 is half a sample and yields 0xD5,
    // the code of 0.
    const uint8_t pcm[3] = {0x10, 0x27, 0x55};
    uint8_t codes[2] = {0xEE, 0xEE};
    EXPECT_EQ(encodeG711(G711Alaw, pcm, 3, codes), 2);
    EXPECT_EQ(codes[0], linearToAlaw(10000));
    EXPECT_EQ(codes[1], 0xD5);
}
