/*
 * Builds a RecordingSection from hand-made table records and checks that its views of them agree:
 * the table pages, the recorded dates, the intervals and the first and last media ID. No storage
 * is involved, as the sections get a null pointer in its place. The helper written() supplies a
 * section with a stop, a midnight and a page change, which the tests then query or cut from either
 * end.
 */
#include "vazava/RecordingSection.h"

#include <gtest/gtest.h>

#include "vazava/VazavaException.h"

namespace {

// Ten seconds before midnight, so a record at 8 s falls on 23:59:58 and one at 12 s on 00:00:02 of
// the next day.
const DateTime Base(2024, 5, 1, 23, 59, 50, 0);

// A mask of 0 makes the record a stop. A stop brings no media ID of its own and repeats that of
// the record before it.
RecordingTableElement record(int32_t seconds, uint32_t mask, uint64_t mediaID) {
    RecordingTableElement element;
    element.setTime(Base.addSeconds(seconds));
    element.setMask(BitMask32(mask));
    element.setSectionID(3);
    element.setMediaID(mediaID);
    return element;
}

// Records at 0 s (ID 10), 5 s (ID 20), a stop at 8 s (ID 20), 12 s (next day, ID 40) and 15 s (ID 50),
// in table pages 7 (the first three) and 8.
RecordingSection written() {
    // The last argument is the checksum of the table page, the same for each record on that page;
    // the page searches return it with the position.
    RecordingSection section(nullptr, record(0, 1, 10), PagePosition(7, 128), 111);
    section.appendElement(record(5, 3, 20), PagePosition(7, 192), 111);
    section.appendElement(record(8, 0, 20), PagePosition(7, 256), 111);
    section.appendElement(record(12, 1, 40), PagePosition(8, 128), 222);
    section.appendElement(record(15, 1, 50), PagePosition(8, 192), 222);
    return section;
}

} // namespace

TEST(RecordingSectionTest, OneRecordMakesAPointSection) {
    for (uint32_t mask : {0u, 1u}) {
        RecordingSection section(nullptr, record(0, mask, 10), PagePosition(7, 128), 111);
        EXPECT_EQ(section.pages().size(), 1u);
        ASSERT_EQ(section.recordedDates().size(), 1u);
        EXPECT_EQ(section.recordedDates()[0].firstMediaID(), 10u);
        EXPECT_EQ(section.recordedDates()[0].lastMediaID(), 10u);
        // A single record gives an interval of no length, also when it is a stop, so a section has
        // an interval from its first record on.
        EXPECT_EQ(section.interval(), Interval(Base, Base));
        EXPECT_EQ(section.isStopped(), mask == 0);
    }
}

TEST(RecordingSectionTest, AppendingBuildsPagesDatesAndIntervals) {
    const RecordingSection section = written();
    ASSERT_EQ(section.pages().size(), 2u);
    EXPECT_EQ(section.firstPosition(), PagePosition(7, 128));
    EXPECT_EQ(section.lastPosition(), PagePosition(8, 192));
    EXPECT_EQ(section.pages()[0].lastOffset, 256u);
    EXPECT_EQ(section.firstMediaID(), 10u);
    EXPECT_EQ(section.lastMediaID(), 50u);
    // The stop closes the first interval; the next record opens a new one.
    const std::vector<Interval> intervals = {Interval(Base, Base.addSeconds(8)),
                                             Interval(Base.addSeconds(12), Base.addSeconds(15))};
    EXPECT_EQ(section.intervals(), intervals);
    // Past midnight a second date begins at the first record of the day.
    ASSERT_EQ(section.recordedDates().size(), 2u);
    EXPECT_EQ(section.recordedDates()[0].lastMediaID(), 20u);
    EXPECT_EQ(section.recordedDates()[1].firstMediaID(), 40u);
    PagePosition position;
    uint32_t checksum = 0;
    // Page 7 begins at 0 s and page 8 at 12 s, so 11 s selects page 7. This search returns the
    // page's last record and the forward one below the page's first, each the place to start
    // reading in its direction. No page begins at 13 s or later, so the last search fails.
    ASSERT_TRUE(section.lastPageStartingAtOrBefore(Base.addSeconds(11), position, checksum));
    EXPECT_EQ(position, PagePosition(7, 256));
    EXPECT_EQ(checksum, 111u);
    ASSERT_TRUE(section.firstPageStartingAtOrAfter(Base.addSeconds(1), position, checksum));
    EXPECT_EQ(position, PagePosition(8, 128));
    EXPECT_FALSE(section.firstPageStartingAtOrAfter(Base.addSeconds(13), position, checksum));
}

TEST(RecordingSectionTest, Truncation) {
    struct Case {
        const char* name;
        bool front;
        uint64_t key;
        int32_t recordSeconds;
        PagePosition position;
        size_t pages, intervals, dates;
        uint64_t first, last;
        bool stopped;
    };
    // A front cut at 40 removes page 7 with the first interval and date. A cut at 15 makes 15 the
    // first ID, although written() has no record with it. A back cut at 20 removes page 8, the
    // second interval and the second day.
    const Case cases[] = {
        {"front at the first media ID changes nothing", true, 10, 0, {7, 128}, 2, 2, 2, 10, 50, false},
        {"front into the second page", true, 40, 12, {8, 128}, 1, 1, 1, 40, 50, false},
        {"front into the first page", true, 15, 5, {7, 192}, 2, 2, 2, 15, 50, false},
        {"back at the last media ID only takes the stop state",
         false,
         50,
         15,
         {8, 192},
         2,
         2,
         2,
         10,
         50,
         false},
        {"back into the first page after the stop", false, 20, 8, {7, 256}, 1, 1, 1, 10, 20, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RecordingSection section = written();
        // The record at 8 s is the stop in written(), so a cut there needs mask 0 to leave the
        // section stopped.
        const RecordingTableElement cut =
            record(test.recordSeconds, test.recordSeconds == 8 ? 0 : 1, test.key);
        if (test.front) {
            section.truncateBefore(test.key, cut, test.position);
        } else {
            section.truncateAfter(test.key, cut, test.position);
        }
        EXPECT_EQ(section.pages().size(), test.pages);
        EXPECT_EQ(section.intervals().size(), test.intervals);
        EXPECT_EQ(section.recordedDates().size(), test.dates);
        EXPECT_EQ(section.firstMediaID(), test.first);
        EXPECT_EQ(section.lastMediaID(), test.last);
        EXPECT_EQ(section.isStopped(), test.stopped);
    }
}

TEST(RecordingSectionTest, FrontCutThatLeavesNoDateOrIntervalFails) {
    RecordingSection section = written();
    try {
        // The key 60 lies past the last ID 50 and the time past the last record at 15 s, so
        // nothing of the section would remain. The code is checked as well as the type, hence the
        // catch block.
        section.truncateBefore(60, record(20, 1, 60), PagePosition(9, 128));
        FAIL() << "no exception";
    } catch (const VazavaException& e) {
        EXPECT_EQ(e.getCode(), VazavaException::PageOverwritten);
    }
}
