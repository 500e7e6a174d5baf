/*
 * Pins down a calendar date held as one 32-bit word: its packing, ordering, day arithmetic,
 * conversion from an instant and byte layout. Fields are stored unchecked, so the tables mix real
 * dates with values such as 32 January and with the invalid date, whose bits are all set. Day
 * arithmetic carries such fields into the calendar, while ordering compares the raw words. Tests
 * that convert an instant first fix the time zone, because the result depends on it.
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
#include "basekit/Date.h"
#include "basekit/FormatableBuffer.h"

namespace {
// The returned string is built before the buffer goes out of scope, so it stays usable. Comparing
// texts also makes a failed check print readable dates.
std::string text(const Date& date) {
    FormatableBuffer<64> out;
    return date.toText(out);
}
} // namespace

TEST(DateTest, PacksFieldsIntoOneWordAndPrintsThem) {
    struct Case {
        Date date;
        uint32_t word;
        const char* text;
    };
    // The year fills the upper 16 bits, then month and day take one byte each: 2024 is 0x07E8,
    // month 2 is 0x02 and day 29 is 0x1D, giving 0x07E8021D. A field of -1 keeps only its low
    // bits, which print as 65535 or 255.
    const Case cases[] = {
        {Date(2024, 2, 29), 0x07E8021Du, "2024/02/29"},
        {Date(1, 1, 1), 0x00010101u, "1/01/01"},
        {Date(65535, 12, 31), 0xFFFF0C1Fu, "65535/12/31"},
        {Date(-1, -1, -1), 0xFFFFFFFFu, "65535/255/255"}, // every field unknown: the invalid date
        {Date(), 0xFFFFFFFFu, "65535/255/255"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.date.getWord(), c.word) << c.text;
        EXPECT_EQ(text(c.date), c.text);
    }
    const Date leap(2024, 2, 29);
    EXPECT_EQ(leap.getYear(), 2024);
    EXPECT_EQ(leap.getMonth(), 2);
    EXPECT_EQ(leap.getDay(), 29);
    EXPECT_TRUE(Date().equals(Date::invalid()));
}

TEST(DateTest, OrdersAsUnsignedWordsWithTheInvalidDateLast) {
    struct Case {
        Date a;
        Date b;
        int order; // sign of a - b
    };
    // The invalid word 0xFFFFFFFF must compare as unsigned; as a signed number it would be -1 and
    // sort before 9999/12/31.
    const Case cases[] = {
        {Date(), Date(9999, 12, 31), 1},
        {Date(65535, 12, 31), Date(), -1},
        {Date(2024, 1, 31), Date(2024, 2, 1), -1},
        {Date(2023, 12, 31), Date(2024, 1, 1), -1},
        {Date(2024, 3, 2), Date(2024, 3, 1), 1},
        {Date(2024, 3, 1), Date(2024, 3, 1), 0},
        {Date(), Date(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.a) + " vs " + text(c.b));
        expectOrder(c.a, c.b, c.order);
        EXPECT_EQ(c.a.notEquals(c.b), c.order != 0);
    }
}

TEST(DateTest, LeapYearsAndMonthLengths) {
    struct Case {
        int32_t year;
        bool leap;
    };
    // Century years are leap only when divisible by 400, hence 2000 and 2400 but not 1900 or 2100.
    for (const Case& c : {Case{1900, false}, Case{2000, true}, Case{2023, false}, Case{2024, true},
                          Case{2100, false}, Case{2400, true}}) {
        EXPECT_EQ(Date::isLeapYear(c.year), c.leap) << c.year;
    }
    const int32_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int32_t month = 1; month <= 12; ++month) {
        EXPECT_EQ(Date::daysInMonth(2023, month), lengths[month - 1]) << month;
    }
    EXPECT_EQ(Date::daysInMonth(2024, 2), 29);
    EXPECT_EQ(Date::daysInMonth(1900, 2), 28);
    // Months 0 and 13 have no length and give 0.
    EXPECT_EQ(Date::daysInMonth(2024, 0), 0);
    EXPECT_EQ(Date::daysInMonth(2024, 13), 0);
}

TEST(DateTest, DayOfWeekHoldsOutsideThe32BitTimeRange) {
    struct Case {
        int32_t year, month, day, weekday;
    };
    // Weekdays count from Sunday as 0, so Sunday 7 January 2024 gives 0. The Gregorian rules are
    // also applied to years before that calendar existed, which makes 1 January of year 1 a
    // Monday.
    const Case cases[] = {
        {1970, 1, 1, 4}, {2024, 1, 7, 0}, {2000, 2, 29, 2}, {2038, 1, 19, 2}, {2038, 1, 20, 3},
        {1900, 1, 1, 1}, {1601, 1, 1, 1}, {1, 1, 1, 1},     {2100, 3, 1, 1},  {9999, 12, 31, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Date::dayOfWeek(c.year, c.month, c.day), c.weekday)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(DateTest, AddDaysNormalisesThroughTheCalendar) {
    struct Case {
        Date start;
        int32_t days;
        Date expected;
    };
    // The 36525 days from 1960 to 2060 are 100 * 365 plus 25 leap days. Adding 0 still normalises
    // the fields, so 32 January becomes 1 February. An invalid start, or a result whose year does
    // not fit 16 bits on either side, gives the invalid date.
    const Case cases[] = {
        {Date(2023, 12, 31), 1, Date(2024, 1, 1)},
        {Date(2024, 3, 1), -1, Date(2024, 2, 29)},
        {Date(2023, 3, 1), -1, Date(2023, 2, 28)},
        {Date(1900, 2, 28), 1, Date(1900, 3, 1)},
        {Date(2024, 5, 5), 0, Date(2024, 5, 5)},
        {Date(2038, 1, 19), 1, Date(2038, 1, 20)},  // past the end of 32-bit time
        {Date(1970, 1, 1), -1, Date(1969, 12, 31)}, // before its start
        {Date(1960, 1, 1), 36525, Date(2060, 1, 1)},
        {Date(2024, 1, 32), 0, Date(2024, 2, 1)}, // an unchecked day carries into the next month
        {Date(2024, 13, 1), 0, Date(2025, 1, 1)}, // an unchecked month carries into the next year
        {Date(), 1, Date()},
        {Date(65535, 12, 31), 1, Date()}, // beyond the 16-bit year
        {Date(0, 1, 1), -1, Date()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.start.addDays(c.days)), text(c.expected)) << text(c.start) << " + " << c.days;
    }
}

TEST(DateTest, DaysBetweenIsNeverNegative) {
    struct Case {
        Date a;
        Date b;
        int32_t days;
    };
    // From 1900 to 2100 there are 200 * 365 + 49 leap days = 73049. In the last row 40 January
    // means 9 February, 8 days after 1 February although its word is smaller, so word order cannot
    // decide which date to subtract.
    const Case cases[] = {
        {Date(2024, 3, 1), Date(2024, 3, 1), 0},     {Date(2024, 1, 1), Date(2023, 1, 1), 365},
        {Date(2024, 1, 1), Date(2025, 1, 1), 366},   {Date(2024, 2, 28), Date(2024, 3, 1), 2},
        {Date(1900, 1, 1), Date(2100, 1, 1), 73049}, {Date(1970, 1, 1), Date(2038, 1, 20), 24856},
        {Date(2024, 1, 40), Date(2024, 2, 1), 8}, // unchecked day: the earlier word is the later day
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.daysBetween(c.b), c.days) << text(c.a) << " / " << text(c.b);
        EXPECT_EQ(c.b.daysBetween(c.a), c.days) << text(c.b) << " / " << text(c.a);
    }
}

TEST(DateTest, LocalDateOfAnInstant) {
    struct Case {
        const char* zone;
        time_t instant;
        Date expected;
    };
    // POSIX zone strings count hours west of UTC as positive: "KST-9" is nine hours ahead and
    // "EST5" five behind. Instant -1 is thus 08:59:59 on 1 January 1970 in the former.
    const Case cases[] = {
        {"UTC0", 0, Date(1970, 1, 1)},     {"UTC0", -1, Date(1969, 12, 31)},
        {"KST-9", -1, Date(1970, 1, 1)},   {"EST5", 0, Date(1969, 12, 31)},
        {"EST5", 86399, Date(1970, 1, 1)}, {"UTC0", 4102444800, Date(2100, 1, 1)},
    };
    for (const Case& c : cases) {
        TimeZoneScope zone(c.zone);
        EXPECT_EQ(text(Date(c.instant)), text(c.expected)) << c.zone << " " << c.instant;
    }
}

TEST(DateTest, TodayIsTheLocalDateNow) {
    TimeZoneScope zone("KST-9");
    // Midnight may pass between the clock reads, so today may match either neighbour.
    const Date before(std::time(nullptr));
    const Date today = Date::today();
    const Date after(std::time(nullptr));
    EXPECT_TRUE(today.equals(before) || today.equals(after));
}

TEST(DateTest, SerialisesFourBytesInTheBuffersOrder) {
    struct Case {
        int32_t order;
        uint8_t bytes[4];
    };
    // Only the two year bytes depend on the order. The second row expects the low byte first, as
    // on a little-endian machine.
    const Case cases[] = {{1, {0x07, 0xE8, 0x02, 0x1D}}, {nativeOrder(), {0xE8, 0x07, 0x02, 0x1D}}};
    const Date date(2024, 2, 29);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        uint8_t memory[6] = {};
        Buffer buffer(memory, sizeof memory, c.order);
        // Starting at 1 leaves a spare byte on each side and puts the word at an odd offset.
        buffer.setPosition(1);
        date.serialize(buffer);
        EXPECT_EQ(buffer.position(), 5);
        EXPECT_EQ(0, std::memcmp(memory + 1, c.bytes, 4));

        Date sequential;
        buffer.setPosition(1);
        sequential.deserialize(buffer);
        EXPECT_EQ(buffer.position(), 5);
        EXPECT_TRUE(sequential.equals(date));

        Date absolute;
        // The calls taking an index leave the position alone, here at 5 and below at 0.
        absolute.deserializeAt(buffer, 1);
        EXPECT_EQ(buffer.position(), 5);
        EXPECT_TRUE(absolute.equals(date));

        uint8_t copy[4] = {};
        Buffer target(copy, sizeof copy, c.order);
        date.serializeAt(target, 0);
        EXPECT_EQ(target.position(), 0);
        EXPECT_EQ(0, std::memcmp(copy, c.bytes, 4));
    }
}

TEST(DateTest, SerialisationNeverWritesOrReadsPartOfADate) {
    uint8_t memory[6] = {1, 2, 3, 4, 5, 6};
    Buffer buffer(memory, sizeof memory, 1);
    Date(2024, 2, 29).serializeAt(buffer, 3); // two bytes short: nothing written
    const uint8_t unchanged[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(0, std::memcmp(memory, unchanged, sizeof memory));

    Date date(2000, 1, 1);
    buffer.setPosition(3);
    // From position 3 only three bytes remain, fewer than the four a date takes. The read throws
    // before it moves the position or changes the date, whereas the write above just does nothing.
    EXPECT_THROW(date.deserialize(buffer), BufferException);
    EXPECT_EQ(buffer.position(), 3);
    EXPECT_EQ(text(date), "2000/01/01");
}
