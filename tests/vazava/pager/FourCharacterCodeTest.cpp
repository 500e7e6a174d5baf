/*
 * Pins down how page and recorder types are stored and compared: as four raw bytes that read the
 * same whatever byte order the buffer has. Super block flags serve as the contrast, since they are
 * a number and do follow the buffer's order.
 */
#include "vazava/pager/PageType.h"
#include "vazava/pager/RecorderType.h"
#include "vazava/pager/SuperBlockFlags.h"

#include <gtest/gtest.h>

#include <cstring>

#include "basekit/FormatableBuffer.h"

TEST(FourCharacterCodeTest, CodesLieAsTextInEveryByteOrder) {
    uint8_t big[4], little[4];
    Buffer be(big, 4, 1), le(little, 4, 2);
    PageType::Bad.serializeAt(be, 0);
    PageType::Bad.serializeAt(le, 0);
    // The bytes are B, A, D and a zero, so this three-letter code is filled up with zero.
    const uint8_t expected[4] = {0x42, 0x41, 0x44, 0x00};
    EXPECT_EQ(std::memcmp(big, expected, 4), 0);
    EXPECT_EQ(std::memcmp(little, expected, 4), 0);

    PageType read;
    read.deserializeAt(be, 0);
    EXPECT_EQ(read, PageType::Bad);
    EXPECT_EQ(PageType::fromBytes(expected), PageType::Bad);
}

TEST(FourCharacterCodeTest, TrailingSpaceIsPartOfTheCode) {
    // LOG is filled up with a space instead, so the same letters with a zero at the end are a
    // different code. Text form keeps the space too.
    const uint8_t logWithZero[4] = {'L', 'O', 'G', 0};
    EXPECT_NE(PageType::Log, PageType::fromBytes(logWithZero));
    EXPECT_EQ(PageType::Log, PageType("LOG "));
    FormatableBuffer<16> text;
    PageType::Log.toString(text);
    EXPECT_STREQ(text.getString(), "LOG ");
}

TEST(FourCharacterCodeTest, OrderIsByteWise) {
    EXPECT_TRUE(PageType::Data.lessThan(PageType::DataIndex));
    EXPECT_TRUE(PageType::FreePageList.greaterThan(PageType::Event));
    EXPECT_TRUE(PageType::Media.lessThanOrEquals(PageType::Media));
    EXPECT_TRUE(PageType::Media.greaterThanOrEquals(PageType::Media));
    EXPECT_EQ(PageType(), PageType::Null);
}

TEST(FourCharacterCodeTest, DefaultRecorderTypeIsNoneOfTheConstants) {
    // A default recorder type matches none of the five constants, unlike a default page type,
    // which equals Null.
    const RecorderType none;
    for (const RecorderType* known : {&RecorderType::Recorder, &RecorderType::Backup, &RecorderType::Archive,
                                      &RecorderType::Mirroring, &RecorderType::Flac}) {
        EXPECT_TRUE(none.notEquals(*known));
    }
    RecorderType assigned;
    assigned = RecorderType::Backup;
    EXPECT_EQ(assigned, RecorderType::Backup);
}

TEST(FourCharacterCodeTest, SuperBlockFlagsAreAWordInTheBufferOrder) {
    uint8_t bytes[4];
    Buffer be(bytes, 4, 1);
    SuperBlockFlags(1).serializeAt(be, 0);
    // In order 1 the value 1 lies in the last byte of the word.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[3], 1);
    SuperBlockFlags read;
    read.deserializeAt(be, 0);
    EXPECT_EQ(read.getFlags(), 1u);
}
