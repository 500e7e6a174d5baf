/*
 * Builds unit headers from two big-endian words and checks the length, structure code, decoder
 * selector and watermark strength read from them.
 */
#include <gtest/gtest.h>

#include "codec/hr320/Hr320UnitHeader.h"

namespace {
// Fills bytes 4 to 11 and leaves the others 0.
Hr320UnitHeader header(uint32_t w1, uint32_t w2) {
    uint8_t bytes[20] = {};
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = static_cast<uint8_t>(w1 >> (24 - 8 * i));
        bytes[8 + i] = static_cast<uint8_t>(w2 >> (24 - 8 * i));
    }
    return Hr320UnitHeader(bytes);
}
} // namespace

TEST(Hr320UnitHeaderTest, UnitLengthRoundsTheCountUpToFourWords) {
    // The count sits in bytes 5 and 6; 0xAB and 0xCD around it must not leak in. A count of 5
    // rounds up to 8 words, or 32 bytes.
    const std::pair<uint32_t, uint32_t> cases[] = {{5, 32}, {8, 32}, {0, 0}, {1, 16}, {0xFFFF, 0x40000}};
    for (const auto& [count, length] : cases) {
        EXPECT_EQ(header(0xAB000000u | count << 8 | 0xCD, 0).unitLength(), length) << count;
    }
}

TEST(Hr320UnitHeaderTest, StructureSelectorAndWatermark) {
    // Bit 0 adds 2 and bit 3 adds 1, so 0x9 gives 3.
    EXPECT_EQ(header(0, 0x1).structureCode(), 2);
    EXPECT_EQ(header(0, 0x8).structureCode(), 1);
    EXPECT_EQ(header(0, 0x9).structureCode(), 3);
    EXPECT_EQ(header(0, 0x0).structureCode(), 0);
    EXPECT_EQ(header(0, 0x10).decoderSelector(), 1);
    EXPECT_EQ(header(0, 0xEF).decoderSelector(), 0);
    // Bits 4-6 of byte 10.
    EXPECT_EQ(header(0, 0x00005000).watermarkStrength(), 5);
    EXPECT_EQ(header(0, 0xFFFF8FFF).watermarkStrength(), 0);
    EXPECT_EQ(header(0, 0x00007000).watermarkStrength(), 7);
}
