/*
 * Tests GUIDs between their 16 bytes in memory and their text, and the creation of random ones.
 * One known value, held in both forms, serves the printing, parsing and rejection tests.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/sys/Guid.h"

using platform::sys::createGuid;
using platform::sys::Guid;
using platform::sys::guidFromString;
using platform::sys::guidToString;

namespace {
// Data1 0x00112233, Data2 0x4455, Data3 0x6677, then 88 99 aa bb cc dd ee ff, in memory order.
const Guid kKnown{
    {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}};
// The first three parts are stored low byte first, so 33 22 11 00 prints as 00112233, while the
// last eight bytes print in the order they are stored.
const char* const kKnownText = "00112233-4455-6677-8899-aabbccddeeff";
} // namespace

TEST(GuidTest, TextPrintsTheLittleEndianPartsAsNumbers) {
    EXPECT_STREQ(guidToString(kKnown).data(), kKnownText);
}

TEST(GuidTest, ParsesEitherCaseIntoMemoryLayout) {
    for (const char* text : {kKnownText, "00112233-4455-6677-8899-AABBCCDDEEFF"}) {
        Guid parsed{};
        ASSERT_TRUE(guidFromString(text, parsed)) << text;
        EXPECT_EQ(parsed.bytes, kKnown.bytes) << text;
    }
}

TEST(GuidTest, RejectsMalformedTextAndLeavesTargetUnchanged) {
    // Several rows have the right length of 36, so checking the length is not enough: dashes must
    // be in their exact places and the rest must be hex digits.
    const char* const bad[] = {
        "",
        "00112233-4455-6677-8899-aabbccddeef",   // one digit short
        "00112233-4455-6677-8899-aabbccddeeff0", // one digit too many
        "{00112233-4455-6677-8899-aabbccddeeff}",
        "00112233-4455-6677-8899aabbccddeeff-",
        "0011223-34455-6677-8899-aabbccddeeff",
        "00112233-4455-6677-8899-aabbccddeefg",
        "00112233_4455_6677_8899_aabbccddeeff",
        "0x112233-4455-6677-8899-aabbccddeeff",
        nullptr,
    };
    for (const char* text : bad) {
        Guid target = kKnown;
        EXPECT_FALSE(guidFromString(text, target)) << (text ? text : "(null)");
        EXPECT_EQ(target.bytes, kKnown.bytes);
    }
}

TEST(GuidTest, CreatedIdentifiersAreVersion4AndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        Guid guid{};
        ASSERT_TRUE(createGuid(guid));
        // Byte 7 is the high byte of the third part, and its upper four bits hold the version. The
        // top two bits of byte 8 are binary 10, so the digit printed from them is 8, 9, a or b. In
        // the text these digits are at positions 14 and 19.
        EXPECT_EQ(guid.bytes[7] >> 4, 4);
        EXPECT_EQ(guid.bytes[8] >> 6, 2);
        const std::string text = guidToString(guid).data();
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        Guid back{};
        ASSERT_TRUE(guidFromString(text.c_str(), back));
        EXPECT_EQ(back.bytes, guid.bytes);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}
