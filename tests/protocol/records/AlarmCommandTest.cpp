/*
 * Checks the alarm records' bytes in both directions. A command is written and compared with
 * expected bytes, while a list is read from a hand-built body and written back. The list keeps at
 * most 16 entries plus a trailing one, which must be present.
 */
#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "basekit/BufferException.h"
#include "protocol/AlarmCommand.h"

TEST(AlarmCommandTest, ClientCommandCarriesOutputAndStateOnly) {
    std::vector<uint8_t> expected{1, 3, 0, 0xFF, 0};
    expected.resize(expected.size() + 32, 0);
    EXPECT_EQ(expected, written(AlarmCommand(3, true)));
    expected[3] = 0;
    EXPECT_EQ(expected, written(AlarmCommand(3, false)));
}

TEST(AlarmCommandTest, ListReadsEveryEntryAndTheTrailingOne) {
    WireBytes sent;
    // Entries 16 and 17 are dropped but must still be read past, or the trailing entry would not
    // be the one with output 99.
    sent.u8(18);
    for (int i = 0; i < 18; ++i) {
        sent.u8(1)
            .u8(static_cast<uint32_t>(i))
            .boolean(false)
            .boolean(i == 2)
            .boolean(false)
            .field("Out", 32);
    }
    sent.u8(1).u8(99).boolean(true).boolean(true).boolean(true).field("Tail", 32);
    ReceivedBody body(sent);
    AlarmListCommand list;
    EXPECT_EQ(static_cast<int32_t>(sent.size()), body.read(list));
    ASSERT_EQ(16, list.count());
    EXPECT_TRUE(list.alarm(2).on());
    EXPECT_FALSE(list.alarm(3).on());
    EXPECT_EQ(15, list.alarm(15).output());
    EXPECT_EQ(99, list.trailing().output());
    EXPECT_STREQ("Tail", list.trailing().name());
    const std::vector<uint8_t> bytes = written(list);
    // Type, count, then 16 kept entries and the trailing one, each 5 + 32 = 37 bytes.
    ASSERT_EQ(1u + 1 + 17 * 37, bytes.size());
    EXPECT_EQ(2, bytes[0]);
    EXPECT_EQ(16, bytes[1]);
    EXPECT_EQ(1, bytes[2]);
}

TEST(AlarmCommandTest, ListWithoutItsTrailingEntryIsRefused) {
    WireBytes sent;
    sent.u8(1).u8(1).u8(0).boolean(false).boolean(true).boolean(false).field("Out", 32);
    ReceivedBody body(sent);
    AlarmListCommand list;
    EXPECT_THROW(body.read(list), BufferException);
}
