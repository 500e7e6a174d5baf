/*
 * Checks a time of day that is packed with its zone into one 32-bit word: the packing, the
 * comparisons, the conversion from an instant, and the four-byte serialised form. Tests that
 * convert instants first set the process's time zone through a TimeZoneScope, because the result
 * depends on it. The other tests build their times from explicit fields and need no zone setting.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "OrderChecks.h"
#include "TimeZoneScope.h"
#include "basekit/Buffer.h"
#include "basekit/FormatableBuffer.h"
#include "basekit/Time.h"

namespace {
std::string text(const Time& time) {
    FormatableBuffer<64> out;
    return time.toText(out);
}
} // namespace

TEST(TimeTest, PacksTheZoneInQuarterHours) {
    struct Case {
        Time time;
        uint32_t word;
        int32_t zone;
        const char* text;
    };
    // The top byte is the zone in units of 900 seconds, followed by one byte each for hour, minute
    // and second. 32400 / 900 = 36 = 0x24, so 09:05:03 packs to 0x24090503; -18000 gives -20,
    // stored as 0xEC. A zone that is no multiple of 900 loses its remainder: 1000 reads back as
    // 900.
    const Case cases[] = {
        {Time(9, 5, 3, 32400), 0x24090503u, 32400, "09:05:03"},
        {Time(23, 59, 61, 0), 0x00173B3Du, 0, "23:59:61"},
        {Time(12, 0, 0, -18000), 0xEC0C0000u, -18000, "12:00:00"},
        {Time(0, 0, 0, 19800), 0x16000000u, 19800, "00:00:00"}, // +5:30
        {Time(1, 2, 3, 1000), 0x01010203u, 900, "01:02:03"},    // truncated toward zero
        {Time(1, 2, 3, -1000), 0xFF010203u, -900, "01:02:03"},
        {Time(), 0xFFFFFFFFu, -900, "255:255:255"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.time.getWord(), c.word) << c.text;
        EXPECT_EQ(c.time.getZone(), c.zone) << c.text;
        EXPECT_EQ(text(c.time), c.text);
    }
    const Time time(9, 5, 3, 32400);
    EXPECT_EQ(time.getHour(), 9);
    EXPECT_EQ(time.getMinute(), 5);
    EXPECT_EQ(time.getSecond(), 3);
    EXPECT_EQ(time.secondsOfDay(), 9 * 3600 + 5 * 60 + 3);
    EXPECT_EQ(Time(23, 59, 59, 32400).secondsOfDay(), 86399);
    EXPECT_TRUE(Time().equals(Time::invalid()));
}

TEST(TimeTest, ComparesWithoutTheZone) {
    struct Case {
        Time a;
        Time b;
        int order;
    };
    // The second row would come out the other way if the times were converted to UTC first
    // (14:05:03 against 00:05:04) or if whole words were compared unsigned (0xEC on top against
    // 0x24). The third would fail if whole words were compared signed, since its zone byte is
    // negative.
    const Case cases[] = {
        {Time(9, 5, 3, 32400), Time(9, 5, 3, 0), 0},
        {Time(9, 5, 3, -18000), Time(9, 5, 4, 32400), -1},
        {Time(10, 0, 0, -36000), Time(9, 59, 59, 36000), 1},
        {Time(23, 59, 61, 0), Time(), -1},
        {Time(-1, -1, -1, 0), Time(), 0}, // every field unknown: invalid, whatever the zone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.a) + " vs " + text(c.b));
        expectOrder(c.a, c.b, c.order);
    }
}

TEST(TimeTest, LocalTimeOfAnInstantCarriesTheStandardOffset) {
    struct Case {
        const char* zone;
        time_t instant;
        const char* text;
        int32_t offset;
    };
    // TZ strings count hours west of Greenwich, so "KST-9" is 9 hours ahead and gives +32400. In
    // the July row the clock runs 4 hours behind UTC while getZone() gives 5, so subtracting the
    // zone from the time of day does not give UTC there.
    const Case cases[] = {
        {"UTC0", 0, "00:00:00", 0},
        {"KST-9", 0, "09:00:00", 32400},
        {"IST-5:30", 0, "05:30:00", 19800},
        {"EST5EDT,M3.2.0,M11.1.0", 1720000000, "05:46:40", -18000}, // July: daylight time, standard offset
        {"EST5EDT,M3.2.0,M11.1.0", 1704614950, "03:09:10", -18000}, // January
        {"UTC0", 4102444799, "23:59:59", 0},                        // after 2038
    };
    for (const Case& c : cases) {
        // Must come before the Time is built, which converts under the TZ then in force.
        TimeZoneScope zone(c.zone);
        const Time time(c.instant);
        EXPECT_EQ(text(time), c.text) << c.zone << " " << c.instant;
        EXPECT_EQ(time.getZone(), c.offset) << c.zone;
    }
}

TEST(TimeTest, NowIsTheLocalTimeOfDay) {
    TimeZoneScope zone("KST-9");
    const Time before(std::time(nullptr));
    const Time now = Time::now();
    const Time after(std::time(nullptr));
    // Seconds from before to now and to after, across midnight too.
    const int32_t toNow = (now.secondsOfDay() - before.secondsOfDay() + 86400) % 86400;
    // Adding a day keeps the left side of % from going negative: from 23:59:59 to 00:00:01 is (1 -
    // 86399 + 86400) % 86400 = 2.
    const int32_t toAfter = (after.secondsOfDay() - before.secondsOfDay() + 86400) % 86400;
    EXPECT_LE(toNow, toAfter);
    EXPECT_EQ(now.getZone(), 32400);
}

TEST(TimeTest, SerialisesZoneHourMinuteSecondInEitherOrder) {
    const Time time(21, 30, 59, -12600); // -3:30, zone byte -14
    const uint8_t expected[4] = {0xF2, 21, 30, 59};
    // Each field is a single byte, so the same four bytes are expected whatever the buffer's
    // order.
    for (const int32_t order : {1, nativeOrder()}) {
        SCOPED_TRACE(order);
        uint8_t memory[8] = {};
        Buffer buffer(memory, sizeof memory, order);
        buffer.setPosition(2);
        time.serialize(buffer);
        EXPECT_EQ(buffer.position(), 6);
        EXPECT_EQ(0, std::memcmp(memory + 2, expected, 4));

        Time back;
        buffer.setPosition(2);
        back.deserialize(buffer);
        EXPECT_EQ(buffer.position(), 6);
        EXPECT_EQ(back.getWord(), time.getWord());
        EXPECT_EQ(back.getZone(), -12600);

        Time absolute;
        // The absolute form takes its own index and leaves the buffer's position at 6.
        absolute.deserializeAt(buffer, 2);
        EXPECT_EQ(absolute.getWord(), time.getWord());
        EXPECT_EQ(buffer.position(), 6);

        // Bytes 6 and 7 are still zero from the initialisation, and the first byte to write would
        // be 0xF2, so even a partial write would show.
        time.serializeAt(buffer, 6); // two bytes short: nothing written
        EXPECT_EQ(memory[6], 0);
        EXPECT_EQ(memory[7], 0);
    }
}
