/*
 * Checks an eight-byte mask of 64 bits: its text, where each bit lies in the bytes, and equality.
 * The masks are built from zero-based bit numbers, so the order in which bits are set must not
 * matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "basekit/BitMask.h"
#include "basekit/FormatableBuffer.h"

namespace {
std::string text(const BitMask<8>& mask) {
    FormatableBuffer<80> out;
    return mask.toText(out);
}

// A number the mask can't hold is passed on as it is, which lets a test check that set ignores it.
BitMask<8> cameras(std::initializer_list<size_t> bits) {
    BitMask<8> mask;
    for (size_t bit : bits) mask.set(bit);
    return mask;
}
} // namespace

TEST(BitMaskTest, PrintsTheHighestOfSixtyFourBitsFirst) {
    struct Case {
        BitMask<8> mask;
        std::string expected;
    };
    const Case cases[] = {
        {cameras({}), "0b" + std::string(64, '0')},
        {cameras({0}), "0b" + std::string(63, '0') + "1"},
        {cameras({63}), "0b1" + std::string(63, '0')},
        {cameras({8, 1}), "0b" + std::string(55, '0') + "100000010"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.mask), c.expected);
    }
}

TEST(BitMaskTest, CameraNIsBitNMinusOneOfItsByteAndOnlyTheBitsItHolds) {
    // Bit n lies in byte n / 8 at place n % 8, so 9 gives 0x02 in byte 1. 64 and 200 are beyond
    // the mask and change nothing.
    BitMask<8> mask = cameras({0, 9, 31, 32, 63, 64, 200});
    EXPECT_EQ(mask.bytes()[0], 0x01);
    EXPECT_EQ(mask.bytes()[1], 0x02);
    EXPECT_EQ(mask.bytes()[3], 0x80);
    EXPECT_EQ(mask.bytes()[4], 0x01);
    EXPECT_EQ(mask.bytes()[7], 0x80);
    EXPECT_FALSE(mask.test(64));
    // Bits 0, 9 and 31 add up to 0x1 + 0x200 + 0x80000000; bit 32 and above are left out.
    EXPECT_EQ(mask.low32(), 0x80000201u);
    mask.set(9, false);
    EXPECT_FALSE(mask.test(9));
    EXPECT_TRUE(mask.test(31));
}

TEST(BitMaskTest, EqualWhenEveryByteIs) {
    EXPECT_TRUE(cameras({}).isEmpty());
    EXPECT_FALSE(cameras({40}).isEmpty());
    EXPECT_TRUE(cameras({3, 40}).equals(cameras({40, 3})));
    EXPECT_TRUE(cameras({3, 40}).notEquals(cameras({3})));
    EXPECT_FALSE(cameras({63}) == cameras({62}));
}
