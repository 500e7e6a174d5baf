/*
 * Checks the 32-bit mask's text form, bit test, overlap, merging and comparison, mostly with small
 * tables of flags and expected answers. Two results are easy to get wrong: bit numbers wrap around
 * at 32, and the overlap test treats an empty argument as matching. The comparisons work on the
 * unsigned word.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "basekit/BitMask32.h"
#include "basekit/FormatableBuffer.h"

namespace {
// The result is copied into a string before the local buffer is gone.
std::string text(const BitMask32& mask) {
    FormatableBuffer<64> out;
    return mask.toText(out);
}
} // namespace

TEST(BitMask32Test, PrintsBit31First) {
    struct Case {
        uint32_t flags;
        std::string expected;
    };
    const Case cases[] = {
        {5, "0b" + std::string(29, '0') + "101"},
        {0, "0b" + std::string(32, '0')},
        {0xFFFFFFFFu, "0b" + std::string(32, '1')},
        {0x80000000u, "0b1" + std::string(31, '0')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(BitMask32(c.flags)), c.expected) << c.flags;
    }
}

// Bit 33 is tested as bit 1 and bit 32 as bit 0. A negative number wraps as well, so -1 means bit
// 31.
TEST(BitMask32Test, TestTakesTheBitModulo32) {
    struct Case {
        uint32_t flags;
        int32_t bit;
        bool set;
    };
    const Case cases[] = {
        {0x2, 1, true},          {0x2, 33, true},         {0x2, 0, false}, {0x80000000u, 31, true},
        {0x80000000u, 63, true}, {0x80000000u, -1, true}, {0x1, 32, true}, {0, 5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitMask32(c.flags).test(c.bit), c.set) << c.flags << " bit " << c.bit;
    }
}

// The rule is one-sided: {1, 0} overlaps because the argument is empty, while {0, 2} does not
// although the mask itself is.
TEST(BitMask32Test, EmptyMaskOverlapsEverything) {
    struct Case {
        uint32_t a;
        uint32_t b;
        bool overlaps;
    };
    const Case cases[] = {
        {1, 0, true}, {0, 0, true}, {0xF0, 0, true}, {1, 2, false}, {0, 2, false}, {6, 3, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitMask32(c.a).overlaps(BitMask32(c.b)), c.overlaps) << c.a << " / " << c.b;
    }
}

TEST(BitMask32Test, MergeSetAllAndEmpty) {
    BitMask32 mask(0);
    EXPECT_TRUE(mask.isEmpty());
    mask.merge(BitMask32(0x11));
    mask.merge(BitMask32(0x101));
    // Bit 0 is in both words and stays set once; adding them would give 0x112.
    EXPECT_EQ(mask.getFlags(), 0x111u);
    EXPECT_FALSE(mask.isEmpty());
    mask.setAll();
    EXPECT_EQ(mask.getFlags(), 0xFFFFFFFFu);
}

// As a signed number 0x80000000 would be negative and sort below 1.
TEST(BitMask32Test, ComparesAsUnsignedWords) {
    const BitMask32 high(0x80000000u);
    const BitMask32 one(1);
    EXPECT_TRUE(high.greaterThan(one));
    EXPECT_TRUE(one.lessThan(high));
    EXPECT_TRUE(one.equals(BitMask32(1)));
    EXPECT_TRUE(one.lessThanOrEquals(BitMask32(1)));
    EXPECT_FALSE(high.lessThanOrEquals(one));
    EXPECT_TRUE(high.notEquals(one));
}
