/*
 * Records frames through a RecordingWriter and checks the recording table that results: which
 * changes of channel, time or date leave a record, and how the records link back and group into
 * sections. The fixture's run() turns a list of steps into frames, and records() flushes and reads
 * the table from start to end. Further tests compare the sections held in memory with those
 * rebuilt on reopening, query them by media ID, mask and time, cut and relink them. The last one
 * queries from a second thread while frames are being written.
 */
#include "vazava/RecordingTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/RecordingWriter.h"
#include "support/StorageFixture.h"
#include "vazava/util/TrackIterator.h"

namespace {

const DateTime Base(2024, 5, 1, 10, 0, 0, 0);

// One video key frame at Base + seconds, or a section close when mask is 0 and close is set.
struct Step {
    int32_t seconds;
    uint32_t mask;
    // When set, run() closes the section and ignores the other two fields, so {0, 0, true} stops
    // at the time of the last frame and not at 0 s.
    bool close = false;
};

// A record as the table holds it: seconds from Base, mask, section.
struct Expected {
    int32_t seconds;
    uint32_t mask;
    uint32_t section;
    bool operator==(const Expected&) const = default;
};

// Lets a failed comparison print the records readably instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Expected& record) {
    return out << "{" << record.seconds << "s, mask " << record.mask << ", section " << record.section << "}";
}

class RecordingTableTest : public StorageFixture {
protected:
    void run(const std::vector<Step>& steps) {
        RecordingWriter writer(*storage);
        for (const Step& step : steps) {
            if (step.close) {
                storage->recordingTable().closeSection();
                continue;
            }
            Frame frame;
            frame.time = Base.addSeconds(step.seconds);
            frame.mask = step.mask;
            // A page number of 0 would mean that the frame was not stored. The assertion leaves
            // run() alone; the calling test goes on.
            ASSERT_NE(writer.write(frame).number(), 0u);
        }
    }

    std::vector<RecordingTableElement> records() {
        storage->flushAll();
        std::vector<RecordingTableElement> list;
        TrackIterator iterator(storage.get(), PageType::RecordingTable);
        RecordingTableElement record;
        for (iterator.first(); iterator.isValid(); iterator.next()) {
            // A position that cannot be read is skipped, so a damaged record shows up as a shorter
            // list.
            if (iterator.read(record)) {
                list.push_back(record);
            }
        }
        return list;
    }

    std::vector<Expected> summary() {
        std::vector<Expected> list;
        for (const RecordingTableElement& record : records()) {
            // Seconds are counted from Base and are negative for earlier times, as in the section
            // with the set-back clock.
            list.push_back({static_cast<int32_t>(record.time().secondsBetween(Base)),
                            record.mask().getFlags(), record.sectionID()});
        }
        return list;
    }
};

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Expected> records;
};

} // namespace

TEST_F(RecordingTableTest, RecordSequences) {
    const int32_t midnight = 14 * 3600; // Base is 10:00, so this is the next day's 00:00:00
    // A frame adds a record when something changes, not for each second. Frames at 0, 1 and 4 s
    // leave seconds 2 and 3 empty, so a stop goes in at 1 s and a new record at 4 s. Going from 11
    // s back to 5 s ends section 1 at 11 s and opens section 2. Over midnight the old day gets a
    // record at its last second, and the frames of the new day add none until the stop.
    const SequenceCase cases[] = {
        {"the same second ORs the masks",
         {{0, 1}, {0, 2}, {1, 1}, {0, 0, true}},
         {{0, 3, 1}, {1, 1, 1}, {1, 0, 1}}},
        {"a pause of one second writes no stop",
         {{0, 1}, {1, 1}, {2, 1}, {0, 0, true}},
         {{0, 1, 1}, {2, 0, 1}}},
        {"a pause of two seconds does",
         {{0, 1}, {1, 1}, {4, 1}, {0, 0, true}},
         {{0, 1, 1}, {1, 0, 1}, {4, 1, 1}, {4, 0, 1}}},
        {"an earlier time opens a section",
         {{10, 1}, {11, 1}, {5, 1}, {0, 0, true}},
         {{10, 1, 1}, {11, 0, 1}, {5, 1, 2}, {5, 0, 2}}},
        {"an element at the time of a stop opens a section",
         {{0, 1}, {1, 1}, {0, 0, true}, {1, 1}, {2, 1}, {0, 0, true}},
         {{0, 1, 1}, {1, 0, 1}, {1, 1, 2}, {2, 0, 2}}},
        {"midnight writes an end-of-date record",
         {{midnight - 2, 1}, {midnight - 1, 1}, {midnight, 1}, {midnight + 1, 1}, {0, 0, true}},
         {{midnight - 2, 1, 1}, {midnight - 1, 1, 1}, {midnight + 1, 0, 1}}},
        {"closing twice writes one stop",
         {{0, 1}, {1, 2}, {0, 0, true}, {0, 0, true}},
         {{0, 1, 1}, {1, 2, 1}, {1, 0, 1}}},
    };
    for (const SequenceCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh storage for each case, so the section numbers start again at 1.
        storage = format();
        run(test.steps);
        EXPECT_EQ(summary(), test.records);
    }
}

TEST_F(RecordingTableTest, NewTimelinePageWritesAContinuousRecordThatIsNoLinkTarget) {
    // Timeline elements to a page: 128 bytes of header, then 64 bytes for each element. Five
    // frames more than this force a second page.
    const uint32_t perPage = (PageSize - 128) / 64;
    std::vector<Step> steps;
    for (uint32_t i = 0; i < perPage + 5; ++i) {
        steps.push_back({static_cast<int32_t>(i), 1});
    }
    steps.push_back({0, 0, true});
    run(steps);
    const std::vector<RecordingTableElement> list = records();
    // The start, the record for the new timeline page and the stop. The mask and the pace of one
    // frame a second do not change, so nothing else gives cause for a record.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].mask().getFlags(), 1u);
    // The continuous record names the first element of the new timeline page.
    EXPECT_EQ(list[1].mask().getFlags(), 1u);
    EXPECT_NE(list[1].position().number(), list[0].position().number());
    // Element number perPage, counted from 0, is the first that no longer fits on the first page,
    // and it was recorded perPage seconds after Base.
    EXPECT_EQ(list[1].time().secondsBetween(Base), perPage);
    // The stop links past it, to the last normal record.
    EXPECT_TRUE(list[2].isStop());
    // Offset 128 is the first slot behind the page header, where the start record lies. A link to
    // the continuous record would name offset 192.
    EXPECT_EQ(list[2].prevPosition().offset(), 128u);
    EXPECT_EQ(list[1].prevPosition(), list[2].prevPosition());
    EXPECT_EQ(list[0].prevPosition(), PagePosition());
}

TEST_F(RecordingTableTest, RecordLayoutOnDisk) {
    run({{0, 0x6}, {3, 0x6}, {0, 0, true}});
    TrackListItem item;
    ASSERT_TRUE(storage->findTrackInfo(PageType::RecordingTable, item));
    const uint32_t page = item.firstPage();
    const std::vector<RecordingTableElement> list = records();
    ASSERT_EQ(list.size(), 4u); // reserved, stop after the pause, reserved, stop
    // Closed with a flush before the raw bytes are read, so that the file holds the finished page.
    storage->close(true);
    // Pages are numbered from 1, hence page - 1. The 128 skips the page header and the 64 the
    // first record, which leaves the stop after the pause.
    const std::vector<uint8_t> bytes = file.bytes(4096 + uint64_t{page - 1} * PageSize + 128 + 64, 64);
    // Reads a little-endian word regardless of the byte order of the machine.
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     bytes[at + 3] << 24);
    };
    EXPECT_EQ(u32(0), Base.getDate().getWord());
    EXPECT_EQ(u32(8), 0u);    // a stop
    EXPECT_EQ(u32(12), 1u);   // section
    EXPECT_EQ(u32(24), 1u);   // media ID of the record before it
    EXPECT_EQ(u32(32), page); // linked to the first record
    EXPECT_EQ(u32(36), 128u);
    EXPECT_EQ(u32(40), 0x6u); // the mask before it
    for (size_t i = 44; i < 64; ++i) {
        EXPECT_EQ(bytes[i], 0) << i;
    }
    EXPECT_EQ(headerWord(page, 48), 0x6u); // every record's mask counts for the page
}

TEST_F(RecordingTableTest, ReopenedTableRebuildsWhatTheWriterHeld) {
    const uint32_t perPage = (PageSize - 128) / 64;
    RecordingWriter writer(*storage);
    // Two runs of section 1 with a pause, across midnight and several timeline pages, then an earlier
    // time: section 2.
    writer.writeGroups(DateTime(2024, 5, 1, 23, 55, 0, 0), 400, 3, 1);
    writer.writeGroups(DateTime(2024, 5, 2, 0, 0, 0, 0).addSeconds(500), 300, 3, 3);
    // A group has four elements, one key frame and three more, so this many groups fill about two
    // timeline pages.
    writer.writeGroups(DateTime(2024, 5, 1, 8, 0, 0, 0), 2 * perPage / 4, 3, 2);
    storage->stopRecording();
    RecordingTable::SectionMap before;
    // Copied while the writer's own sections are still in memory; the reopened storage has to
    // build its sections from the table.
    storage->recordingTable().copySections(before);
    const std::vector<RecordingTableElement> written = records();
    ASSERT_EQ(before.size(), 2u);

    reopen(true, {});
    RecordingTable::SectionMap after;
    storage->recordingTable().copySections(after);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [id, section] : before) {
        SCOPED_TRACE(id);
        const RecordingSection& loaded = after.at(id);
        EXPECT_EQ(loaded.intervals(), section.intervals());
        EXPECT_EQ(loaded.firstMediaID(), section.firstMediaID());
        // The last record read back takes the media ID of the timeline element it names: a stop
        // record's own is that of the record before it.
        RecordingTableElement last;
        Page page(storage->superBlock(), storage->pageCache());
        // Follows the section's last record to the timeline element it names, to get the ID that
        // the rebuilt section should end with.
        ASSERT_TRUE(storage->recordingTable().readAt(page, section.lastPosition(), last));
        TrackIterator timeline(storage.get(), PageType::Timeline);
        timeline.seek(last.position());
        TimelineElement named;
        ASSERT_TRUE(timeline.read(named));
        EXPECT_EQ(loaded.lastMediaID(), named.mediaId());
        EXPECT_GE(loaded.lastMediaID(), section.lastMediaID());
        EXPECT_EQ(loaded.firstPosition(), section.firstPosition());
        EXPECT_EQ(loaded.lastPosition(), section.lastPosition());
        ASSERT_EQ(loaded.pages().size(), section.pages().size());
        for (size_t p = 0; p < section.pages().size(); ++p) {
            EXPECT_EQ(loaded.pages()[p].page, section.pages()[p].page);
            EXPECT_EQ(loaded.pages()[p].firstOffset, section.pages()[p].firstOffset);
            EXPECT_EQ(loaded.pages()[p].lastOffset, section.pages()[p].lastOffset);
        }
        ASSERT_EQ(loaded.recordedDates().size(), section.recordedDates().size());
        for (size_t d = 0; d < section.recordedDates().size(); ++d) {
            EXPECT_EQ(loaded.recordedDates()[d].date(), section.recordedDates()[d].date());
        }
        EXPECT_EQ(loaded.isStopped(), section.isStopped());
    }
    // Across midnight the newer date starts at its first timeline element.
    const RecordingSection& first = after.at(1);
    ASSERT_EQ(first.recordedDates().size(), 2u);
    // The 300 groups before midnight used the IDs 1 to 1200, so the new day begins at 1201.
    EXPECT_EQ(first.recordedDates()[1].firstMediaID(), 300u * 4 + 1);
    // The writer's state: the last record, the next section's number.
    EXPECT_EQ(storage->lastSectionID(), 2u);
    const RecordingTableElement last = storage->recordingTable().last();
    EXPECT_EQ(last.mediaID(), written.back().mediaID());
    EXPECT_TRUE(last.isStop());
    // Opening and rebuilding must not add records of their own to the table.
    EXPECT_EQ(records().size(), written.size());
    // Recording goes on in the section after the time of the last element.
    RecordingWriter more(*storage);
    // The second section ended at 2 * perPage / 4 - 1 seconds after 08:00, so this run starts 11
    // seconds later. A later time does not call for a new section, and the number stays 2.
    more.writeGroups(DateTime(2024, 5, 1, 8, 0, 0, 0).addSeconds(2 * perPage / 4 + 10), 3, 2, 2);
    storage->stopRecording();
    EXPECT_EQ(storage->lastSectionID(), 2u);
}

TEST_F(RecordingTableTest, EmptyTableStartsWithSectionOneUnlessTheTimelineIsAhead) {
    // On an empty table the last ID is already the number the next section will use, while a first
    // ID of 0 says that there is no section yet.
    EXPECT_EQ(storage->lastSectionID(), 1u);
    EXPECT_EQ(storage->firstSectionID(), 0u);
    // A timeline without a table: the first recorded element older than the timeline's last opens 2.
    RecordingWriter writer(*storage);
    Frame audio;
    audio.type = 1;
    audio.time = Base.addSeconds(100);
    // Audio alone goes into the timeline without a table record. After reopening, the last
    // timeline element is thus the one thing that shows the clock had reached 100 s, and video at
    // 0 s counts as a step back.
    writer.write(audio);
    reopen(true, {});
    RecordingWriter more(*storage);
    Frame video;
    video.time = Base;
    more.write(video);
    storage->stopRecording();
    EXPECT_EQ(storage->firstSectionID(), 2u);
}

namespace {
// Section 1: 10:00:00-10:00:09 on channel 0, a pause, 10:00:20-10:00:29 on channels 0 and 1.
// Section 2 (an earlier clock): 09:00:00-09:00:04 on channel 1.
class RecordingQueryTest : public RecordingTableTest {
protected:
    // One frame a second gives the media IDs 1 to 10, 11 to 20 and 21 to 25 for the three runs.
    // The records at the starts of the runs carry 1, 11 and 21, and the stops repeat them.
    void SetUp() override {
        RecordingTableTest::SetUp();
        std::vector<Step> steps;
        for (int32_t s = 0; s < 10; ++s) {
            steps.push_back({s, 1});
        }
        for (int32_t s = 20; s < 30; ++s) {
            steps.push_back({s, 3});
        }
        for (int32_t s = -3600; s < -3595; ++s) {
            steps.push_back({s, 2});
        }
        steps.push_back({0, 0, true});
        run(steps);
    }

    RecordingTable& table() { return storage->recordingTable(); }
    static DateTime at(int32_t seconds) { return Base.addSeconds(seconds); }
};
} // namespace

TEST_F(RecordingQueryTest, SectionQueries) {
    RecordingSection section;
    EXPECT_EQ(table().firstSectionID(), 1u);
    // Returns the ID and fills in the section. When there is no further section the result is 0
    // and the argument keeps its contents, as the empty page list below shows.
    EXPECT_EQ(table().nextSectionID(1, section), 2u);
    EXPECT_EQ(section.sectionID(), 2u);
    RecordingSection untouched;
    EXPECT_EQ(table().nextSectionID(2, untouched), 0u);
    EXPECT_EQ(table().previousSectionID(1, untouched), 0u);
    EXPECT_TRUE(untouched.pages().empty());
    EXPECT_EQ(table().sectionIDByMediaID(5), 1u);
    EXPECT_EQ(table().sectionIDByMediaID(21), 2u);
    // The frame 22 exists, but the lookup works on the IDs of the records, and the last of those
    // is 21.
    EXPECT_EQ(table().sectionIDByMediaID(22), 0u); // past the last record of every section
    EXPECT_EQ(table().sectionIDByMediaID(99), 0u);
    EXPECT_TRUE(table().isSectionStart(1));
    EXPECT_TRUE(table().isSectionStart(21));
    // ID 11 starts a run after a pause, which is still the same section.
    EXPECT_FALSE(table().isSectionStart(11));

    Interval recorded{DateTime(), DateTime()};
    ASSERT_TRUE(storage->recordingInterval(recorded));
    // Spans the earliest start and the latest end over both sections, so it begins in section 2
    // and ends in section 1. The list of intervals below follows the order of the sections
    // instead, not the time.
    EXPECT_EQ(recorded, Interval(at(-3600), at(29)));
    std::vector<Interval> intervals;
    storage->recordingIntervals(intervals);
    const std::vector<Interval> expected = {Interval(at(0), at(9)), Interval(at(20), at(29)),
                                            Interval(at(-3600), at(-3596))};
    EXPECT_EQ(intervals, expected);
    std::set<Date> days;
    storage->recordingDays(days);
    EXPECT_EQ(days, std::set<Date>{Base.getDate()});
}

TEST_F(RecordingQueryTest, SectionsAndSegmentsByMaskAndInterval) {
    struct Case {
        uint32_t mask;
        int32_t from, to;
        std::vector<uint32_t> sections;
    };
    // Channel and time have to match in the same run: mask 2 finds section 1 up to 30 s but not up
    // to 15 s, where just channel 0 was recorded. Mask 0 stands for any channel. From 12 to 15 s
    // the query falls into the pause and finds nothing.
    const Case cases[] = {
        {1, 0, 30, {1}},        {2, 0, 30, {1}},    {2, 0, 15, {}},  {2, -4000, 0, {2}},
        {0, -4000, 40, {1, 2}}, {4, -4000, 40, {}}, {1, 12, 15, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mask " << test.mask << " [" << test.from << ", " << test.to << "]");
        std::vector<uint32_t> sections;
        storage->sectionsWithRecording(BitMask32(test.mask), Interval(at(test.from), at(test.to)), sections);
        EXPECT_EQ(sections, test.sections);
    }
    std::vector<RecordingSegment> segments;
    storage->segments(BitMask32(0xFFFFFFFFu), Interval(at(0), at(40)), segments);
    // Section 2 lies before 0 s and is left out. The pause splits section 1 into two segments,
    // each with the mask of its own run.
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].interval, Interval(at(0), at(9)));
    EXPECT_EQ(segments[0].mask.getFlags(), 1u);
    EXPECT_EQ(segments[1].interval, Interval(at(20), at(29)));
    EXPECT_EQ(segments[1].mask.getFlags(), 3u);
}

TEST_F(RecordingQueryTest, Searches) {
    RecordingTableElement found;
    // Never the record of the media ID itself.
    ASSERT_TRUE(table().searchForward(1, BitMask32(1), found, true));
    EXPECT_GT(found.mediaID(), 1u);
    EXPECT_EQ(found.time(), at(20));
    ASSERT_TRUE(table().searchBackward(11, BitMask32(1), found, true));
    EXPECT_EQ(found.mediaID(), 1u);
    ASSERT_TRUE(table().elementByMediaID(11, BitMask32(0), found, false));
    EXPECT_EQ(found.sectionID(), 1u);

    PagePosition position;
    ASSERT_TRUE(
        table().firstMatchingElement(1, BitMask32(2), Interval(at(0), at(30)), found, position, true));
    EXPECT_EQ(found.time(), at(20));
    EXPECT_FALSE(
        table().firstMatchingElement(1, BitMask32(2), Interval(at(0), at(15)), found, position, true));
    // Looks for records, not for recorded time: 5 s lies inside the first run, but that run's
    // record is at 0 s, so the answer is the run at 20 s.
    ASSERT_TRUE(table().firstElementAtOrAfter(1, BitMask32(1), at(5), found, true));
    EXPECT_EQ(found.time(), at(20));
    ASSERT_TRUE(table().lastElementAtOrBefore(1, BitMask32(1), at(15), found, position, true));
    // The stop at 9 s is nearer to 15 s but does not count as an element here.
    EXPECT_EQ(found.time(), at(0));

    // Recording was going on at 5 s, but no run ended there. An end has to lie within the
    // interval, as the stop at 9 s does for 0 to 15 s.
    EXPECT_FALSE(table().lastRecordingEnd(1, BitMask32(1), Interval(at(5), at(5)), found));
    ASSERT_TRUE(table().lastRecordingEnd(1, BitMask32(1), Interval(at(0), at(15)), found));
    EXPECT_TRUE(found.isStop());
    EXPECT_EQ(found.time(), at(9));
}

TEST_F(RecordingTableTest, TruncateAfterCutsTheSectionAndReplaysTheTimeline) {
    RecordingWriter writer(*storage);
    // Ten groups of three elements take the IDs 1 to 30, so the second run begins at 31 and a cut
    // after 30 falls exactly between the runs.
    writer.writeGroups(Base, 10, 2, 1);
    writer.writeGroups(Base.addSeconds(20), 10, 2, 3);
    storage->stopRecording();
    // Cut into the pause: keep the first run, media IDs 1 to 30.
    TimelineElement element;
    storage->timeline().truncateAfter(30, element);
    RecordingTableElement scratch;
    // The timeline is cut first, so the table is brought in line with elements that have already
    // been reduced to those up to 30.
    storage->recordingTable().truncateAfter(1, 30, scratch);
    storage->recordingTable().closeSection();
    RecordingSection section;
    ASSERT_TRUE(storage->recordingTable().recordingSectionBySectionID(1, section));
    EXPECT_LE(section.lastMediaID(), 30u);
    ASSERT_FALSE(section.intervals().empty());
    EXPECT_EQ(section.intervals().back().getEnd(), Base.addSeconds(9));
    for (const RecordingTableElement& record : records()) {
        EXPECT_LE(record.mediaID(), 30u);
    }
    // A cut below the table's first record deletes the track.
    storage->timeline().truncateAfter(0, element);
    // No element has an ID of 0 or less, so nothing remains to be described and the track itself
    // goes, not just its records.
    storage->recordingTable().truncateAfter(1, 0, scratch);
    EXPECT_FALSE(storage->hasTrack(PageType::RecordingTable));
    EXPECT_EQ(storage->firstSectionID(), 0u);
}

TEST_F(RecordingTableTest, LiveSectionEndsAtItsNewestElement) {
    // No close at the end: the section is still open, and the mask stays the same, so the later
    // frames cause no further record. The end of the interval has to come from the newest element
    // instead.
    run({{0, 1}, {1, 1}, {2, 1}, {3, 1}});
    RecordingSection section;
    ASSERT_TRUE(storage->recordingTable().recordingSectionBySectionID(1, section));
    // Stored so far: the first second's record; the rest is pending.
    Interval recorded{DateTime(), DateTime()};
    ASSERT_TRUE(storage->recordingInterval(recorded));
    EXPECT_EQ(recorded, Interval(Base, Base.addSeconds(3)));
    std::vector<Interval> intervals;
    storage->recordingIntervals(intervals);
    EXPECT_EQ(intervals, std::vector<Interval>{Interval(Base, Base.addSeconds(3))});
}

TEST_F(RecordingTableTest, RelinkingNamesTheMovedPages) {
    run({{0, 1}, {1, 2}, {2, 1}, {4, 1}, {0, 0, true}});
    const std::vector<RecordingTableElement> before = records();
    ASSERT_GE(before.size(), 4u);
    const uint32_t timelinePage = before[0].position().number();
    // The numbers 55 and 77 are just new names; no page is moved. The first call rewrites the
    // links into the timeline, the second those from record to record, and the offsets must
    // survive both.
    storage->recordingTable().changeTimelinePage(timelinePage, 55, 0);
    storage->recordingTable().changeTablePage(0, 77);
    const std::vector<RecordingTableElement> after = records();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].position(), PagePosition(55, before[i].position().offset()));
        // On a table of one page every record but the table's first (linked nowhere) is renamed.
        const PagePosition expected =
            i == 0 ? PagePosition() : PagePosition(77, before[i].prevPosition().offset());
        EXPECT_EQ(after[i].prevPosition(), expected);
        EXPECT_EQ(after[i].mediaID(), before[i].mediaID());
    }
}

TEST_F(RecordingTableTest, QueriesWhileTheWriterRecords) {
    // Atomic, because the main thread sets it while the reader loops on it.
    std::atomic<bool> done{false};
    std::atomic<uint32_t> queries{0};
    std::thread reader([&] {
        while (!done) {
            std::vector<Interval> intervals;
            storage->recordingIntervals(intervals);
            std::vector<RecordingSegment> segments;
            // The 4000 s cover all six runs, the last of which ends at 1649 s, so the reader keeps
            // meeting sections that are still growing.
            storage->segments(BitMask32(0), Interval(Base, Base.addSeconds(4000)), segments);
            RecordingTableElement found;
            storage->recordingTable().elementByMediaID(queries % 500 + 1, BitMask32(0), found, false);
            ++queries;
        }
    });
    RecordingWriter writer(*storage);
    for (int32_t run = 0; run < 6; ++run) {
        // A run lasts 150 s and the next starts 300 s after it began, so each is followed by a
        // pause. The masks go round 1, 2, 4 and start again.
        writer.writeGroups(Base.addSeconds(run * 300), 150, 3, 1u << (run % 3));
    }
    storage->stopRecording();
    // Set after the recording has stopped, and the reader is joined before the final queries, so
    // those see a finished table.
    done = true;
    reader.join();
    // Makes sure the reader really ran beside the writer; without a query the test would show
    // nothing about the two together.
    EXPECT_GT(queries.load(), 0u);
    std::vector<Interval> intervals;
    storage->recordingIntervals(intervals);
    EXPECT_EQ(intervals.size(), 6u);
}
