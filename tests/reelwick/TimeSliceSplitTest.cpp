/*
 * Tests how splitTimeSlices cuts recorded slices at midnight and hands them on as one list per
 * day. The split helper gathers the callback's calls in order, so the tests can check the days,
 * the spans in them and the debug lines. The cases cover slices over two and three days, several
 * slices on one day, and slices that have to be skipped.
 */
#include <gtest/gtest.h>

#include "reelwick/EventValues.h"
#include "reelwick/TimeSliceSplit.h"
#include "support/DebugCapture.h"

namespace {
struct Handed {
    Date day;
    DayList list;
};

std::vector<Handed> split(const std::vector<TimeSliceRecord>& slices) {
    std::vector<Handed> handed;
    splitTimeSlices(slices, [&](const Date& day, const DayList& list) { handed.push_back({day, list}); });
    return handed;
}

// The mask 0x3 names two cameras, so a test can tell whether a span kept its slice's mask.
TimeSliceRecord slice(uint32_t id, const DateTime& from, const DateTime& to) {
    return TimeSliceRecord{id, Interval(from, to), BitMask32(0x3)};
}
} // namespace

TEST(TimeSliceSplit, ASliceAcrossMidnightGivesTwoSpansAndTwoDebugLines) {
    DebugCapture debug;
    const auto handed = split({slice(1, DateTime(2024, 3, 5, 23, 30, 0, 0), DateTime(2024, 3, 6, 0, 30, 0, 0))});
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].day, Date(2024, 3, 5));
    // A day's span ends at 23:59:59 and the next begins at 00:00:00, so no span touches the
    // following day.
    EXPECT_EQ(handed[0].list.at(0).interval,
              Interval(DateTime(2024, 3, 5, 23, 30, 0, 0), DateTime(2024, 3, 5, 23, 59, 59, 0)));
    EXPECT_EQ(handed[1].day, Date(2024, 3, 6));
    EXPECT_EQ(handed[1].list.at(0).interval,
              Interval(DateTime(2024, 3, 6, 0, 0, 0, 0), DateTime(2024, 3, 6, 0, 30, 0, 0)));
    EXPECT_EQ(handed[1].list.at(0).mask.getFlags(), 0x3u);
    EXPECT_TRUE(debug.contains("from day=5,hour=23, min=30, to day=5, hour=23, min=59"));
    EXPECT_TRUE(debug.contains("from day=6,hour=0, min=0, to day=6, hour=0, min=30"));
}

TEST(TimeSliceSplit, AThreeDaySliceHasAWholeMiddleDayAndDaysComeAsOneListEach) {
    // 2024 is a leap year, so the day between 28 February and 1 March is 29 February.
    auto handed = split({slice(2, DateTime(2024, 2, 28, 22, 0, 0, 0), DateTime(2024, 3, 1, 1, 0, 0, 0))});
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[1].day, Date(2024, 2, 29));
    EXPECT_EQ(handed[1].list.at(0).interval,
              Interval(DateTime(2024, 2, 29, 0, 0, 0, 0), DateTime(2024, 2, 29, 23, 59, 59, 0)));

    // Slices 1 and 2 share 5 March, so four slices give three lists. The last day has no later
    // slice to end its list and must be handed over all the same.
    handed = split({slice(1, DateTime(2024, 3, 5, 9, 0, 0, 0), DateTime(2024, 3, 5, 9, 30, 0, 0)),
                    slice(2, DateTime(2024, 3, 5, 11, 0, 0, 0), DateTime(2024, 3, 5, 12, 0, 0, 0)),
                    slice(3, DateTime(2024, 3, 6, 9, 0, 0, 0), DateTime(2024, 3, 6, 9, 30, 0, 0)),
                    slice(4, DateTime(2024, 3, 7, 9, 0, 0, 0), DateTime(2024, 3, 7, 9, 30, 0, 0))});
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[0].list.size(), 2u);
    EXPECT_EQ(handed[2].day, Date(2024, 3, 7));
}

TEST(TimeSliceSplit, InvertedAndUnconvertedSlicesAreSkipped) {
    DebugCapture debug;
    const DateTime unconverted = reelwick::dateTimeOf(-1.0e7);
    // Makes sure the value really fails to convert; otherwise slice 2 would not test an empty
    // time.
    ASSERT_EQ(unconverted, DateTime());
    // Slice 1 is inverted within a day and slice 3 across days. The good slice 4 comes last, which
    // shows that skipping does not end the run.
    const auto handed = split({slice(1, DateTime(2024, 3, 5, 10, 0, 0, 0), DateTime(2024, 3, 5, 9, 0, 0, 0)),
                               slice(2, unconverted, DateTime(2024, 3, 5, 9, 0, 0, 0)),
                               slice(3, DateTime(2024, 3, 4, 10, 0, 0, 0), DateTime(2024, 3, 3, 9, 0, 0, 0)),
                               slice(4, DateTime(2024, 3, 5, 8, 0, 0, 0), DateTime(2024, 3, 5, 8, 30, 0, 0))});
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].list.size(), 1u);
    EXPECT_EQ(handed[0].list[0].sectionId, 4u);
    EXPECT_TRUE(debug.contains("skipped time slice: section=1"));
    EXPECT_TRUE(debug.contains("skipped time slice: section=3"));
}
