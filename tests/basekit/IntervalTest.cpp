/*
 * Checks that an interval prints its two ends in one bracketed line, returns them unchanged and
 * compares them in order.
 */
#include <gtest/gtest.h>

#include "basekit/FormatableBuffer.h"
#include "basekit/Interval.h"

TEST(IntervalTest, PrintsBothEndsInOneBracketedLine) {
    const Interval interval(DateTime(2024, 2, 29, 23, 59, 58, 0), DateTime(2024, 3, 1, 0, 0, 5, 32400));
    FormatableBuffer<64> out;
    EXPECT_STREQ(interval.toText(out), "[2024/02/29 23:59:58, 2024/03/01 00:00:05]");
    // The ends differ in their last argument, 0 and 32400, which neither the text nor equals takes
    // into account.
    EXPECT_TRUE(interval.getBegin().equals(DateTime(2024, 2, 29, 23, 59, 58, 0)));
    EXPECT_TRUE(interval.getEnd().equals(DateTime(2024, 3, 1, 0, 0, 5, 0)));
}

TEST(IntervalTest, EqualWhenBothEndsAre) {
    const DateTime a(2024, 1, 1, 0, 0, 0, 0);
    const DateTime b(2024, 1, 1, 0, 0, 1, 0);
    EXPECT_TRUE(Interval(a, b).equals(Interval(a, DateTime(2024, 1, 1, 0, 0, 1, 32400))));
    EXPECT_FALSE(Interval(a, b).equals(Interval(a, a)));
    EXPECT_FALSE(Interval(a, b).equals(Interval(b, b)));
    // The same two times swapped are a different interval.
    EXPECT_TRUE(Interval(a, b).notEquals(Interval(b, a)));
}
