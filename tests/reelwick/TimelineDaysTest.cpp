/*
 * Pins down how recorded intervals are merged into timeline rows and how a day's lists are then
 * queried. The first two tests call the static addToRow on a bare vector, with its last argument
 * choosing between the camera rule and the all-cameras rule. The last test fills a TimelineDays
 * through addDayList, asks about times and sections, adds a second list for the same day, and
 * clears it. The times lie in March 2024 and are built by the two helpers.
 */
#include <gtest/gtest.h>

#include "reelwick/TimelineDays.h"

namespace {
DateTime at(int day, int hour, int minute, int second = 0) {
    return DateTime(2024, 3, day, hour, minute, second, 0);
}
Interval span(int day, int h1, int m1, int s1, int h2, int m2, int s2) {
    return Interval(at(day, h1, m1, s1), at(day, h2, m2, s2));
}
} // namespace

TEST(TimelineDays, CameraRowsJoinIntervalsThatFollowWithinOneSecond) {
    struct Case {
        const char* name;
        std::vector<Interval> added;
        std::vector<Interval> row;
    };
    // With the first interval ending at 10:00:59, a start at 10:00:59 or 10:01:00 joins it, and a
    // start at 10:01:01 opens a new entry.
    const Case cases[] = {
        {"next second", {span(5, 10, 0, 0, 10, 0, 59), span(5, 10, 1, 0, 10, 5, 0)}, {span(5, 10, 0, 0, 10, 5, 0)}},
        {"same second", {span(5, 10, 0, 0, 10, 0, 59), span(5, 10, 0, 59, 10, 2, 0)}, {span(5, 10, 0, 0, 10, 2, 0)}},
        {"two seconds apart",
         {span(5, 10, 0, 0, 10, 0, 59), span(5, 10, 1, 1, 10, 5, 0)},
         {span(5, 10, 0, 0, 10, 0, 59), span(5, 10, 1, 1, 10, 5, 0)}},
    };
    for (const Case& c : cases) {
        std::vector<Interval> row;
        for (const Interval& interval : c.added) TimelineDays::addToRow(row, interval, false);
        EXPECT_EQ(row, c.row) << c.name;
    }
}

TEST(TimelineDays, TheAllCamerasRowMergesOverlapsAndKeepsContainedOnes) {
    std::vector<Interval> row;
    TimelineDays::addToRow(row, span(5, 10, 0, 0, 11, 0, 0), true);
    // 10:00 to 11:00 and 10:30 to 12:00 overlap, so one entry up to 12:00 remains; the later 10:10
    // to 10:20 must not shorten it.
    TimelineDays::addToRow(row, span(5, 10, 30, 0, 12, 0, 0), true);
    EXPECT_EQ(row, std::vector<Interval>{span(5, 10, 0, 0, 12, 0, 0)});
    TimelineDays::addToRow(row, span(5, 10, 10, 0, 10, 20, 0), true);
    EXPECT_EQ(row, std::vector<Interval>{span(5, 10, 0, 0, 12, 0, 0)});
    TimelineDays::addToRow(row, span(5, 13, 0, 0, 14, 0, 0), true);
    EXPECT_EQ(row.size(), 2u);
}

TEST(TimelineDays, AnswersRecordedTimesFirstAndLastAndSections) {
    TimelineDays days;
    // The sections come in as 7, 3, 9, so the ordered {3, 7} below doesn't follow the order of
    // adding.
    days.addDayList(Date(2024, 3, 5), {{7, span(5, 10, 0, 0, 10, 30, 0), BitMask32(0x1)},
                                       {3, span(5, 10, 20, 0, 11, 0, 0), BitMask32(0x2)},
                                       {9, span(5, 14, 0, 0, 15, 0, 0), BitMask32(0x4)}});
    EXPECT_TRUE(days.isRecorded(at(5, 10, 25)));
    EXPECT_TRUE(days.isRecorded(at(5, 15, 0)));
    EXPECT_FALSE(days.isRecorded(at(5, 12, 0)));
    EXPECT_FALSE(days.isRecorded(at(6, 10, 25)));
    EXPECT_EQ(days.firstRecordedTime(Date(2024, 3, 5)), at(5, 10, 0));
    EXPECT_EQ(days.lastRecordedTime(Date(2024, 3, 5)), at(5, 15, 0));
    EXPECT_EQ(days.firstRecordedTime(Date(2024, 3, 6)), DateTime());
    EXPECT_EQ(days.lowestSection(), 3u);
    EXPECT_EQ(days.highestSection(), 9u);
    EXPECT_EQ(days.sectionsAt(span(5, 10, 25, 0, 10, 26, 0)), (std::vector<uint32_t>{3, 7}));
    // An interval's end still counts: 15:00:00 is a hit above, and section 3 answers at its
    // closing second, 11:00:00.
    EXPECT_EQ(days.sectionsAt(span(5, 11, 0, 0, 11, 1, 0)), std::vector<uint32_t>{3});
    EXPECT_TRUE(days.sectionsAt(span(5, 12, 0, 0, 12, 1, 0)).empty());

    // A second list for the day joins its rows, not its sections.
    days.addDayList(Date(2024, 3, 5), {{11, span(5, 16, 0, 0, 17, 0, 0), BitMask32(0x1)}});
    EXPECT_TRUE(days.isRecorded(at(5, 16, 30)));
    EXPECT_TRUE(days.sectionsAt(span(5, 16, 30, 0, 16, 31, 0)).empty());
    EXPECT_EQ(days.highestSection(), 11u);
    days.clear();
    EXPECT_FALSE(days.isRecorded(at(5, 10, 25)));
}
