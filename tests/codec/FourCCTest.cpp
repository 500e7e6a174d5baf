/*
 * Checks four-character codes and the CodecInfo made of five of them. The codes are compared as
 * memory bytes and as numbers, makeFourCC is tried with its length assertion off and on, and a
 * CodecInfo is read from 20 bytes, written back and compared.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "codec/AudioInfo.h"
#include "codec/CodecInfo.h"
#include "codec/FourCC.h"
#include "basekit/AssertionFailException.h"

namespace {
// Turns the switch on for one test and back off at its end.
class AssertionsOn {
public:
    AssertionsOn() { setAssertionsEnabled(true); }
    // Runs also when the test returns early or an exception leaves it, so the process-wide switch
    // cannot stay on for later tests.
    ~AssertionsOn() { setAssertionsEnabled(false); }
};
} // namespace

TEST(FourCCTest, BytesInMemoryReadAsTheText) {
    const uint32_t code = fourCC("HiSi");
    EXPECT_EQ(std::memcmp(&code, "HiSi", 4), 0);
    // The first character is the lowest byte: 'A' is 0x41 and the final space is the 0x20 at the
    // top.
    EXPECT_EQ(fourCC("A5s "), 0x20733541u);
    EXPECT_EQ(fourCC("g726extra"), fourCC("g726"));
}

TEST(FourCCTest, MakeFourCCChecksTheLengthOnlyWhileAssertionsAreOn) {
    EXPECT_EQ(AudioInfo::makeFourCC("vemo"), fourCC("vemo"));
    // Only three characters are given, so the terminator becomes the top byte.
    EXPECT_EQ(AudioInfo::makeFourCC("abc"), 0x00636261u);
    AssertionsOn on;
    EXPECT_EQ(AudioInfo::makeFourCC("dvi4"), fourCC("dvi4"));
    try {
        AudioInfo::makeFourCC("abc");
        FAIL() << "no assertion";
    } catch (const AssertionFailException& e) {
        // File, line and message are compared literally; a change to any of them in makeFourCC
        // fails here.
        EXPECT_STREQ(e.getFile(), "codec\\AudioInfo");
        EXPECT_EQ(e.getLine(), 13);
        EXPECT_STREQ(e.getMessage(), "strlen(code) == 4");
    }
}

TEST(FourCCTest, CodecInfoBytesAndEquality) {
    // Five codes of four bytes in the order vendor, model, codec, sub type, variant; the four zero
    // bytes are the sub type.
    const uint8_t bytes[20] = {'V', 'E', 'M', 'O', 'I', '3', '2', '0', 'a', 'p',
                               'c', 'm', 0,   0,   0,   0,   '1', '6', 'K', 'b'};
    const CodecInfo info = CodecInfo::fromBytes(bytes);
    EXPECT_EQ(info.vendor(), fourCC("VEMO"));
    EXPECT_EQ(info.model(), fourCC("I320"));
    EXPECT_EQ(info.codec(), fourCC("apcm"));
    EXPECT_EQ(info.subType(), 0u);
    EXPECT_EQ(info.variant(), fourCC("16Kb"));
    uint8_t out[20] = {};
    info.toBytes(out);
    EXPECT_EQ(std::memcmp(out, bytes, 20), 0);
    EXPECT_TRUE(info == CodecInfo(fourCC("VEMO"), fourCC("I320"), fourCC("apcm"), 0, fourCC("16Kb")));
    // Differs only in the case of one letter, which is enough to make the two unequal.
    EXPECT_FALSE(info == CodecInfo(fourCC("VEMO"), fourCC("I320"), fourCC("apcm"), 0, fourCC("16kb")));
    EXPECT_TRUE(CodecInfo() == CodecInfo(0, 0, 0, 0, 0));
}
