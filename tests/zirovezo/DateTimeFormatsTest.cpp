/*
 * Checks how numbers select date and time patterns, and the process-wide pair of patterns that the
 * setters choose by the same numbers. The second test expects the defaults at its start, so
 * nothing in the process may have set the pair before it.
 */
#include <gtest/gtest.h>

#include "zirovezo/screen/DateTimeFormats.h"

TEST(DateTimeFormatsTest, ValuesGiveTheirTextsAndOthersTheDefault) {
    struct Case {
        int32_t value;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {0, "%Y-%m-%d", "%H:%M"},       {1, "%Y.%m.%d", "%H:%M:%S"},   {2, "%Y/%m/%d", "%I:%M %p"},
        {3, "%m-%d-%Y", "%I:%M:%S %p"}, {5, "%m/%d/%Y", "%p %I:%M:%S"}, {6, "%d-%m-%Y", "%H:%M:%S"},
        {11, "%y/%m/%d", "%H:%M:%S"},   {17, "%d/%m/%y", "%H:%M:%S"},   {18, "%Y-%m-%d", "%H:%M:%S"},
        {-1, "%Y-%m-%d", "%H:%M:%S"},
    };
    for (const Case& c : cases) {
        // Numbers without an entry, such as -1, give the default.
        EXPECT_STREQ(dateFormatText(c.value), c.date) << c.value;
        EXPECT_STREQ(timeFormatText(c.value), c.time) << c.value;
    }
}

TEST(DateTimeFormatsTest, ProcessWidePairStartsAtTheDefaultsAndFollowsTheSetters) {
    EXPECT_STREQ(currentDateFormat(), "%Y-%m-%d");
    EXPECT_STREQ(currentTimeFormat(), "%H:%M:%S");
    setDateFormat(7);
    setTimeFormat(4);
    EXPECT_STREQ(currentDateFormat(), "%d.%m.%Y");
    EXPECT_STREQ(currentTimeFormat(), "%p %I:%M");
    setDateFormat(99);
    setTimeFormat(0);
    EXPECT_STREQ(currentDateFormat(), "%Y-%m-%d");
    EXPECT_STREQ(currentTimeFormat(), "%H:%M");
    // Value 1 is "%H:%M:%S", the starting pattern; the date is already back through 99.
    setTimeFormat(1);
}
