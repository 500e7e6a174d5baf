/*
 * Checks how event records are read, above all where their times come from. A record takes the
 * local time when it is made, and a date and time in the body replaces it. The cases therefore
 * compare long and short bodies, and the last ones cover writing and a body that is too short.
 */
#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "basekit/BufferException.h"
#include "protocol/EventInfo.h"
#include "support/recorder/LiveRecorder.h"

namespace {
const DateTime kSent(2024, 5, 17, 10, 20, 30, 0);
const DateTime kSystemSent(2024, 5, 17, 10, 20, 31, 0);

// A time the record was made with: not the recorder's.
bool isLocal(const DateTime& time) {
    const int64_t age = DateTime::now().secondsBetween(time);
    // A minute leaves room for a slow run, while the fixed times of 2024 above are far too old to
    // pass as local.
    return age >= 0 && age < 60;
}
} // namespace

TEST(EventInfoTest, StandaloneMotionEventKeepsItsLocalTime) {
    const WireBytes sent = liverecorder::maskEvent(0x05);
    ReceivedBody body(sent);
    MotionEventInfo event;
    EXPECT_EQ(8, body.read(event));
    EXPECT_EQ(16, event.count());
    EXPECT_EQ(0x05u, event.activeMask());
    EXPECT_TRUE(isLocal(event.time()));
}

TEST(EventInfoTest, LongCompositeTakesTheMotionAndSystemTimes) {
    const WireBytes sent = liverecorder::eventInfo(true, 0x01, 0x02, 0x04);
    // The long form is 17 bytes longer than the 36 of the short one: two times of 8 bytes and the
    // trailing flag.
    ASSERT_EQ(53u, sent.size());
    ReceivedBody body(sent);
    EventInfo event;
    EXPECT_EQ(53, body.read(event));
    EXPECT_EQ(0x01u, event.motion().activeMask());
    EXPECT_EQ(0x02u, event.sensor().activeMask());
    EXPECT_EQ(0x04u, event.textIn().activeMask());
    EXPECT_TRUE(event.motion().time() == kSent);
    // Sensor and text-in get no time from the body even in the long form, so theirs stay local.
    EXPECT_TRUE(isLocal(event.sensor().time()));
    EXPECT_TRUE(isLocal(event.textIn().time()));
    EXPECT_TRUE(event.system().time() == kSystemSent);
    EXPECT_TRUE(event.system().trailingFlag());
    for (int32_t i = 0; i < SystemEventInfo::kFlagCount; ++i) {
        EXPECT_EQ(i % 2 == 0, event.system().flag(i));
    }
}

TEST(EventInfoTest, ShortCompositeKeepsLocalTimesEverywhere) {
    const WireBytes sent = liverecorder::eventInfo(false, 0x01, 0x02, 0x04);
    ASSERT_EQ(36u, sent.size());
    ReceivedBody body(sent);
    EventInfo event;
    EXPECT_EQ(36, body.read(event));
    EXPECT_TRUE(isLocal(event.motion().time()));
    EXPECT_TRUE(isLocal(event.system().time()));
    EXPECT_FALSE(event.system().trailingFlag());
}

TEST(EventInfoTest, SystemEventOfFlagsOnly) {
    WireBytes sent;
    for (int i = 0; i < 8; ++i) {
        sent.boolean(true);
    }
    ReceivedBody body(sent);
    SystemEventInfo event;
    EXPECT_EQ(8, body.read(event));
    EXPECT_TRUE(isLocal(event.time()));
    EXPECT_FALSE(event.trailingFlag());
}

TEST(EventInfoTest, SystemEventThatEndsWithItsDateAndTime) {
    WireBytes sent;
    for (int i = 0; i < 8; ++i) {
        sent.boolean(i == 3);
    }
    sent.dateTime(2024, 5, 17, 10, 20, 31);
    ReceivedBody body(sent);
    SystemEventInfo event;
    // 8 flags and 8 bytes of date and time. The body ends before the trailing flag, which then
    // stays false.
    EXPECT_EQ(16, body.read(event));
    EXPECT_TRUE(event.time() == kSystemSent);
    EXPECT_FALSE(event.trailingFlag());
    EXPECT_TRUE(event.flag(3));
    EXPECT_FALSE(event.flag(2));
}

TEST(EventInfoTest, CompositeIsWrittenWithEveryPartAndTime) {
    ReceivedBody body(liverecorder::eventInfo(true, 0x01, 0x02, 0x04));
    EventInfo event;
    body.read(event);
    const std::vector<uint8_t> bytes = written(event);
    // type 1, motion 1 + 16, sensor 1 + 16, text-in 1 + 16, system 1 + 8 + 8 + 1
    ASSERT_EQ(1u + 17 + 17 + 17 + 18, bytes.size());
    // Each part begins with its own type byte. The first three parts are 17 bytes long, which puts
    // the types at 1, 18, 35 and 52.
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ(2, bytes[1]);
    EXPECT_EQ(3, bytes[18]);
    EXPECT_EQ(4, bytes[35]);
    EXPECT_EQ(5, bytes[52]);
    // The last byte is the system event's trailing flag, and true is written as 0xFF.
    EXPECT_EQ(0xFF, bytes.back());
}

TEST(EventInfoTest, TruncatedEventIsRefused) {
    // The body claims 16 entries but ends two bytes later.
    ReceivedBody body(WireBytes().u8(16).u8(0).u8(0));
    MotionEventInfo event;
    EXPECT_THROW(body.read(event), BufferException);
}
