/*
 * Covers a date and a time of day joined into one value: ordering, arithmetic in seconds, HTTP
 * text, conversion from the clock and the eight-byte form. The zone travels with the value as an
 * offset in seconds, but comparison, differences and printing ignore it. Tests that care about the
 * zone therefore read it separately with getZone. Those that depend on local time set a zone first
 * and keep it for the whole scope.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "OrderChecks.h"
#include "TimeZoneScope.h"
#include "basekit/Buffer.h"
#include "basekit/BufferException.h"
#include "basekit/DateTime.h"
#include "basekit/FormatableBuffer.h"

namespace {
// Prints no zone, so equal texts do not show that two zones agree.
std::string text(const DateTime& value) {
    FormatableBuffer<64> out;
    return value.toText(out);
}

std::string httpDate(const DateTime& value) {
    FormatableBuffer<64> out;
    return value.toHttpDate(out);
}
} // namespace

TEST(DateTimeTest, BuildsFromFieldsOrParts) {
    const DateTime value(2024, 2, 29, 23, 59, 58, 32400);
    EXPECT_EQ(text(value), "2024/02/29 23:59:58");
    EXPECT_EQ(value.getYear(), 2024);
    EXPECT_EQ(value.getMonth(), 2);
    EXPECT_EQ(value.getDay(), 29);
    EXPECT_EQ(value.getHour(), 23);
    EXPECT_EQ(value.getMinute(), 59);
    EXPECT_EQ(value.getSecond(), 58);
    EXPECT_EQ(value.getTime().getZone(), 32400);
    // The zones differ, 32400 against 0, yet the values are equal.
    EXPECT_TRUE(value.equals(DateTime(Date(2024, 2, 29), Time(23, 59, 58, 0))));
    EXPECT_EQ(DateTime().getDate().getWord(), Date::kInvalidWord);
    EXPECT_EQ(DateTime().getTime().getWord(), Time::kInvalidWord);
    EXPECT_TRUE(DateTime().equals(DateTime::invalid()));
    EXPECT_TRUE(DateTime(-1, -1, -1, -1, -1, -1, -1).equals(DateTime::invalid()));
}

TEST(DateTimeTest, OrdersByDateThenTime) {
    struct Case {
        DateTime a;
        DateTime b;
        int order;
    };
    // The time decides only when the dates are equal. An invalid time sorts after 23:59:59 of its
    // own date, and an invalid date sorts after 9999/12/31 whatever the time.
    const Case cases[] = {
        {DateTime(2024, 1, 1, 0, 0, 0, 0), DateTime(2024, 1, 1, 0, 0, 0, 32400), 0},
        {DateTime(2024, 1, 1, 23, 0, 0, 0), DateTime(2024, 1, 2, 0, 0, 0, 0), -1},
        {DateTime(2024, 1, 2, 0, 0, 1, 0), DateTime(2024, 1, 2, 0, 0, 0, 0), 1},
        {DateTime(), DateTime(9999, 12, 31, 23, 59, 59, 0), 1},
        {DateTime(Date(2024, 1, 1), Time()), DateTime(2024, 1, 1, 23, 59, 59, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.a) + " vs " + text(c.b));
        expectOrder(c.a, c.b, c.order);
    }
}

TEST(DateTimeTest, AddSecondsNormalisesAndKeepsTheZone) {
    struct Case {
        DateTime start;
        int64_t seconds;
        const char* expected;
    };
    // 4000000000 seconds are 46296 days and 25600 seconds, or 07:06:40, which takes 03:14:07 to
    // 10:20:47. The step of 366 days spans the leap year 2024 exactly. If either half is invalid,
    // or the year would pass 65535, the whole result is invalid rather than just one half.
    const Case cases[] = {
        {DateTime(2024, 3, 1, 0, 0, 0, 32400), -1, "2024/02/29 23:59:59"},
        {DateTime(2023, 12, 31, 23, 59, 59, 0), 1, "2024/01/01 00:00:00"},
        {DateTime(2024, 1, 1, 12, 0, 0, 0), 0, "2024/01/01 12:00:00"},
        {DateTime(2024, 1, 1, 12, 0, 0, 0), 366LL * 86400, "2025/01/01 12:00:00"},
        {DateTime(2038, 1, 19, 3, 14, 7, 0), 1, "2038/01/19 03:14:08"}, // the end of 32-bit time
        {DateTime(2038, 1, 19, 3, 14, 7, 0), 4000000000LL, "2164/10/21 10:20:47"},
        {DateTime(1970, 1, 1, 0, 0, 0, 0), -1, "1969/12/31 23:59:59"},
        {DateTime(1969, 12, 31, 23, 59, 59, 0), -4000000000LL, "1843/03/31 16:53:19"},
        {DateTime(2024, 1, 1, 25, 0, 0, 0), 0, "2024/01/02 01:00:00"}, // unchecked hour carries over
        {DateTime(), 1, "65535/255/255 255:255:255"},
        {DateTime(Date(2024, 1, 1), Time()), 1, "65535/255/255 255:255:255"},
        {DateTime(Date(), Time(1, 0, 0, 0)), 1, "65535/255/255 255:255:255"},
        {DateTime(65535, 12, 31, 23, 59, 59, 0), 1, "65535/255/255 255:255:255"},
    };
    for (const Case& c : cases) {
        const DateTime result = c.start.addSeconds(c.seconds);
        EXPECT_EQ(text(result), c.expected) << text(c.start) << " + " << c.seconds;
    }
    // Checked apart from the table because the text leaves the zone out. The first case crosses a
    // day boundary backwards and the second uses a negative offset.
    EXPECT_EQ(DateTime(2024, 3, 1, 0, 0, 0, 32400).addSeconds(-1).getTime().getZone(), 32400);
    EXPECT_EQ(DateTime(2024, 3, 1, 0, 0, 0, -18000).addSeconds(86400).getTime().getZone(), -18000);
}

TEST(DateTimeTest, SecondsBetweenIgnoresZones) {
    struct Case {
        DateTime a;
        DateTime b;
        int64_t seconds;
    };
    // The result is signed, this value minus the argument, unlike the day count between two dates.
    // 2147483648 is one more than a signed 32-bit integer holds, so the count must be 64-bit. The
    // last row is 36525 days * 86400 plus 43200 for the half day.
    const Case cases[] = {
        {DateTime(2024, 3, 1, 0, 0, 0, 0), DateTime(2024, 2, 29, 23, 59, 59, 0), 1},
        {DateTime(2024, 2, 29, 23, 59, 59, 0), DateTime(2024, 3, 1, 0, 0, 0, 0), -1},
        {DateTime(2024, 1, 1, 9, 0, 0, 32400), DateTime(2024, 1, 1, 9, 0, 0, 0), 0},
        {DateTime(2038, 1, 19, 3, 14, 8, 0), DateTime(1970, 1, 1, 0, 0, 0, 0), 2147483648LL},
        {DateTime(2050, 6, 1, 12, 0, 0, 0), DateTime(1950, 6, 1, 0, 0, 0, 0), 3155803200LL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.secondsBetween(c.b), c.seconds) << text(c.a) << " - " << text(c.b);
    }
}

TEST(DateTimeTest, HttpDatePrintsEnglishNames) {
    struct Case {
        DateTime value;
        const char* expected;
    };
    const Case cases[] = {
        {DateTime(2024, 1, 7, 8, 9, 10, 32400), "Sun, 07 Jan 2024 08:09:10 GMT"}, // no zone conversion
        {DateTime(1999, 12, 31, 23, 59, 59, 0), "Fri, 31 Dec 1999 23:59:59 GMT"},
        {DateTime(2040, 2, 29, 0, 0, 0, 0), "Wed, 29 Feb 2040 00:00:00 GMT"},
        {DateTime(1900, 1, 1, 0, 0, 0, 0), "Mon, 01 Jan 1900 00:00:00 GMT"},
        {DateTime(2024, 13, 1, 0, 0, 0, 0), "Wed, 01 ??? 2024 00:00:00 GMT"}, // unchecked month
    };
    for (const Case& c : cases) {
        EXPECT_EQ(httpDate(c.value), c.expected);
    }
    FormatableBuffer<64> out;
    EXPECT_EQ(DateTime(2024, 1, 7, 8, 9, 10, 0).toHttpDate(out), out.getString());
}

TEST(DateTimeTest, LocalDateAndTimeOfAnInstant) {
    struct Case {
        const char* zone;
        time_t instant;
        const char* text;
        int32_t offset;
    };
    // The offset is in seconds east of UTC, the opposite sign to the zone string: "EST5" gives -5
    // * 3600 = -18000. One instant thus reads 08:09:10 in "UTC0" and 17:09:10 in "KST-9".
    const Case cases[] = {
        {"UTC0", 1704614950, "2024/01/07 08:09:10", 0},
        {"KST-9", 1704614950, "2024/01/07 17:09:10", 32400},
        {"EST5", 0, "1969/12/31 19:00:00", -18000},
        {"UTC0", 4102444800, "2100/01/01 00:00:00", 0},
    };
    for (const Case& c : cases) {
        TimeZoneScope zone(c.zone);
        const DateTime value(c.instant);
        EXPECT_EQ(text(value), c.text) << c.zone;
        EXPECT_EQ(value.getTime().getZone(), c.offset) << c.zone;
    }
}

TEST(DateTimeTest, NowIsLocalAndNowUtcIsUniversal) {
    TimeZoneScope zone("KST-9");
    const DateTime now = DateTime::now();
    const DateTime utc = DateTime::nowUtc();
    EXPECT_EQ(now.getTime().getZone(), 32400);
    EXPECT_EQ(utc.getTime().getZone(), 0);
    // Because zones are ignored, the difference is that between the two wall clocks, 9 * 3600 =
    // 32400, and not zero. The margin of two seconds allows for time passing between the two clock
    // reads.
    const int64_t difference = now.secondsBetween(utc);
    EXPECT_GE(difference, 32400 - 2);
    EXPECT_LE(difference, 32400 + 2);
}

TEST(DateTimeTest, DaylightSavingFollowsTheZone) {
    {
        TimeZoneScope zone("UTC0");
        EXPECT_FALSE(DateTime::isDaylightSaving());
    }
    {
        // Daylight time starts on day 0 at 00:00 and ends on day 365 at 25:00, so no date on which
        // the test runs falls outside it.
        TimeZoneScope zone("EST5EDT,0/0,J365/25"); // daylight time all year
        EXPECT_TRUE(DateTime::isDaylightSaving());
        // With daylight time in force the clock is at -14400, but the stored zone leaves that
        // extra hour out.
        EXPECT_EQ(DateTime::now().getTime().getZone(), -18000); // standard offset only
    }
}

TEST(DateTimeTest, SerialisesDateThenTimeInEitherOrder) {
    struct Case {
        int32_t order;
        uint8_t bytes[8];
    };
    // The four date bytes come first, then the zone, hour, minute and second in one byte each. The
    // zone byte 0x24 is 36, and 36 * 900 seconds gives 32400. Only the year bytes change places
    // between the two orders.
    const Case cases[] = {
        {1, {0x07, 0xE8, 0x01, 0x07, 0x24, 8, 9, 10}},
        {nativeOrder(), {0xE8, 0x07, 0x01, 0x07, 0x24, 8, 9, 10}},
    };
    const DateTime value(2024, 1, 7, 8, 9, 10, 32400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        uint8_t memory[10] = {};
        Buffer buffer(memory, sizeof memory, c.order);
        buffer.setPosition(1);
        value.serialize(buffer);
        EXPECT_EQ(buffer.position(), 9);
        EXPECT_EQ(0, std::memcmp(memory + 1, c.bytes, 8));

        DateTime back;
        buffer.setPosition(1);
        back.deserialize(buffer);
        EXPECT_EQ(buffer.position(), 9);
        EXPECT_TRUE(back.equals(value));
        // Needs its own check, since equals would accept a lost zone.
        EXPECT_EQ(back.getTime().getZone(), 32400);

        DateTime absolute;
        absolute.deserializeAt(buffer, 1);
        EXPECT_TRUE(absolute.equals(value));
        EXPECT_EQ(buffer.position(), 9);
    }
}

TEST(DateTimeTest, SerialisationNeverWritesOrReadsPartOfAValue) {
    uint8_t memory[12] = {};
    Buffer buffer(memory, sizeof memory, 1);
    // Six bytes remain from index 6, enough for the four of the date but not for all eight. The
    // room must be checked for the whole value before the date goes out, or its bytes would show
    // up here.
    DateTime(2024, 1, 7, 8, 9, 10, 0).serializeAt(buffer, 6); // only the date would fit
    for (const uint8_t byte : memory) {
        EXPECT_EQ(byte, 0);
    }
    DateTime value(2000, 1, 1, 0, 0, 0, 0);
    // The buffer holds only zeros, so a date read before the failure would replace 2000/01/01 and
    // show in the text below.
    EXPECT_THROW(value.deserializeAt(buffer, 6), BufferException);
    EXPECT_EQ(text(value), "2000/01/01 00:00:00");
}
