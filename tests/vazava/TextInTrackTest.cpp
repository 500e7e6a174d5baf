/*
 * Checks how text lines are grouped into sections, how the sections survive a reopen or an
 * overwrite, and how lines are searched. Lines go in through the storage's writeTextIn, and a date
 * change or a time going back closes the current section with a stop record. The tests compare the
 * section list in memory with the one found after a reopen, and stored() reads the raw records,
 * stops included. The searches return lines without the stops. Storage and file come from the
 * fixture, and a test may replace the storage to begin anew or to reopen the file in another way.
 */
#include "vazava/TextInTrack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/StorageFixture.h"
#include "vazava/Storage.h"
#include "vazava/util/StorageUtility.h"
#include "vazava/util/TrackIterator.h"

namespace {

struct Line {
    DateTime time;
    const char* text;
};

class TextInTrackTest : public StorageFixture {
protected:
    // Lines are written in the order given, and that order decides the sections: the same lines
    // sorted differently would split differently. Stream 3 keeps them apart from stop records,
    // which carry stream 0.
    void write(const std::vector<Line>& lines) {
        for (const Line& line : lines) {
            TextInElement element;
            element.setStreamID(3);
            element.setDateTime(line.time);
            element.setText(line.text);
            storage->writeTextIn(element);
        }
    }

    // Walks the track from its first position to the end and returns the records in stored order,
    // stop records included. Counts taken from it are therefore higher than the number of lines
    // written once a section was closed.
    std::vector<TextInElement> stored() {
        std::vector<TextInElement> out;
        // Pending pages are flushed before the walk, but a read-only storage must not be asked to
        // write.
        if (!storage->isReadOnly()) {
            storage->flushAll();
        }
        TrackIterator it(storage.get(), PageType::TextIn);
        it.seek(StorageUtility(storage.get()).firstPosition(PageType::TextIn));
        TextInElement element;
        while (it.isValid() && it.read(element)) {
            out.push_back(element);
            it.next();
        }
        return out;
    }

    static std::vector<std::string> texts(const std::list<TextInElement>& list) {
        std::vector<std::string> out;
        for (const TextInElement& e : list) {
            out.emplace_back(e.text());
        }
        return out;
    }

    static DateTime at(int day, int hour, int minute) { return DateTime(2024, 6, day, hour, minute, 0, 0); }
};

// A storage whose file can only be read.
class ReadOnlyStorage : public TestStorage {
public:
    // Any request for a writable handle gets -1, so a storage of this kind that opens at all is a
    // read-only one.
    int32_t openHandle(const char* path, bool readOnly) override {
        return readOnly ? TestStorage::openHandle(path, readOnly) : -1;
    }
};

// Compares entry by entry in order, with times, positions and keys all included, so a list rebuilt
// at open has to match the writer's list exactly. The size test comes first because the loop
// indexes both vectors by the length of a.
bool sameSections(const std::vector<TextInSectionEntry>& a, const std::vector<TextInSectionEntry>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].interval == b[i].interval) || !(a[i].firstPosition == b[i].firstPosition) ||
            !(a[i].lastPosition == b[i].lastPosition) || a[i].firstKey != b[i].firstKey ||
            a[i].lastKey != b[i].lastKey) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST_F(TextInTrackTest, SectionsSplitOnDateChangeAndTimeGoingBack) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        size_t sections;
        // One less than sections in each case: a section gets its stop record only when the next
        // one begins, so the last has none.
        size_t stops;
    };
    const std::vector<Case> cases = {
        {"one run", {{at(1, 9, 0), "a"}, {at(1, 9, 5), "b"}, {at(1, 9, 5), "c"}}, 1, 0},
        {"next date", {{at(1, 9, 0), "a"}, {at(2, 8, 0), "b"}, {at(2, 8, 1), "c"}}, 2, 1},
        {"time back", {{at(1, 9, 0), "a"}, {at(1, 8, 0), "b"}}, 2, 1},
        {"one line per section", {{at(1, 9, 0), "a"}, {at(2, 9, 0), "b"}, {at(3, 9, 0), "c"}}, 3, 2},
    };
    for (const Case& test : cases) {
        // Each case gets a newly formatted storage, so sections from the case before are not
        // counted.
        storage = format();
        write(test.lines);
        const std::vector<TextInSectionEntry> written = storage->textInTrack().sections();
        ASSERT_EQ(written.size(), test.sections) << test.name;
        size_t stops = 0;
        for (const TextInElement& e : stored()) {
            if (std::strcmp(e.text(), TextInTrack::StopText) == 0) {
                ++stops;
                EXPECT_EQ(e.streamID(), 0u);
                EXPECT_EQ(e.mediaType(), 3u);
            }
        }
        EXPECT_EQ(stops, test.stops) << test.name;
        // The stop record carries the closed section's end and belongs to it.
        if (test.sections > 1) {
            // This works because the first section holds a single line in each case that splits,
            // so its begin and end are the same time. A new case with a longer first section would
            // need another expected end.
            EXPECT_EQ(written[0].interval.getEnd(), test.lines[0].time) << test.name;
            EXPECT_EQ(written[1].interval.getBegin(), test.lines[1].time) << test.name;
        }
        reopen(true, {});
        EXPECT_TRUE(sameSections(storage->textInTrack().sections(), written)) << test.name;
        // Writing on after the reopen continues the last section as the writer would.
        write({{test.lines.back().time.addSeconds(1), "more"}});
        // The extra line is one second after the last and on the same date, so it must extend the
        // last section and leave the count unchanged.
        std::vector<TextInSectionEntry> grown = storage->textInTrack().sections();
        ASSERT_EQ(grown.size(), test.sections) << test.name;
        reopen(false, {});
        EXPECT_TRUE(sameSections(storage->textInTrack().sections(), grown)) << test.name;
    }
}

TEST_F(TextInTrackTest, ReopenMarksTheLastRecordOnlyWhenWritable) {
    write({{at(1, 9, 0), "a"}, {at(1, 9, 1), "b"}});
    storage->close(true);
    // The storage is closed before it is replaced, so both lines are on disk when the read-only
    // one opens the file.
    storage = std::make_unique<ReadOnlyStorage>();
    ASSERT_TRUE(storage->open(file.path().c_str(), false));
    ASSERT_TRUE(storage->isReadOnly());
    // Opening read-only cannot change the file, so the last record is still unmarked.
    EXPECT_FALSE(stored().back().hasFlag(1));
    reopen(true, {});
    reopen(false, {});
    EXPECT_TRUE(stored().back().hasFlag(1));
    EXPECT_FALSE(stored().front().hasFlag(1));
}

TEST_F(TextInTrackTest, IntervalSearchMatchesWordsAndSkipsStops) {
    // The third line falls on the next date, so a stop record lies between the tea and the second
    // coffee, inside the interval searched below.
    write({{at(1, 9, 0), "Coffee 2.50"}, {at(1, 9, 1), "tea 1.00"}, {at(2, 9, 0), "COFFEE 3.00"},
           {at(2, 9, 5), "cake"}});
    const Interval all(at(1, 0, 0), at(2, 23, 0));
    std::list<TextInElement> results;
    // With true the case of letters is ignored, so both spellings match; the same call with false
    // finds neither, as no line holds the word in lower case.
    storage->textInSearch(all, {"coffee"}, true, results);
    EXPECT_EQ(texts(results), (std::vector<std::string>{"Coffee 2.50", "COFFEE 3.00"}));
    results.clear();
    storage->textInSearch(all, {"coffee"}, false, results);
    EXPECT_EQ(texts(results), (std::vector<std::string>{}));
    results.clear();
    // An empty word list matches every line. Both ends of the interval belong to it: the lines at
    // exactly 9:01 and 9:00 are returned.
    storage->textInSearch(Interval(at(1, 9, 1), at(2, 9, 0)), {}, false, results);
    EXPECT_EQ(texts(results), (std::vector<std::string>{"tea 1.00", "COFFEE 3.00"}));
    std::set<Date> dates;
    storage->textInCalendar(dates);
    EXPECT_EQ(dates, (std::set<Date>{Date(2024, 6, 1), Date(2024, 6, 2)}));
}

TEST_F(TextInTrackTest, IntervalSearchStopsAtAThousand) {
    std::vector<Line> lines;
    // One line per second from 9:00:00 to 9:18:19, all in one section and inside the interval, so
    // only the cap can shorten the result.
    for (int i = 0; i < 1100; ++i) {
        lines.push_back({DateTime(2024, 6, 1, 9, 0, 0, 0).addSeconds(i), "x"});
    }
    write(lines);
    std::list<TextInElement> results;
    storage->textInSearch(Interval(at(1, 0, 0), at(1, 23, 0)), {}, false, results);
    EXPECT_EQ(results.size(), 1000u);
}

TEST_F(TextInTrackTest, WordSearchPagesBothDirectionsWithoutDuplicates) {
    write({{at(1, 9, 0), "a1"}, {at(1, 9, 1), "a2"}, {at(1, 9, 2), "a3"}, {at(2, 9, 0), "b1"},
           {at(2, 9, 1), "b2"}});
    // No words are set, so only the interval, the count, the start and the direction choose the
    // lines.
    TextInQuery query;
    query.interval = Interval(at(1, 0, 0), at(2, 23, 0));
    query.maxCount = 10;
    std::list<TextInElement> results;
    // Starts as true so that the check below shows the call clearing it when all five lines fit
    // within ten.
    bool limit = true;
    storage->textInElements(query, 0, results, limit);
    EXPECT_FALSE(limit);
    // Forward results come back newest first.
    EXPECT_EQ(texts(results), (std::vector<std::string>{"b2", "b1", "a3", "a2", "a1"}));

    // Collecting starts at the oldest line, so a1 and a2 fill the page and are then listed in
    // reverse. The limit flag tells the caller that more lines follow.
    query.maxCount = 2;
    results.clear();
    storage->textInElements(query, 0, results, limit);
    EXPECT_TRUE(limit);
    EXPECT_EQ(texts(results), (std::vector<std::string>{"a2", "a1"}));
    // The front element is the newest of the page, a2, and its ID is where the next page goes on.
    // That line itself is not returned again.
    query.from = results.front().mediaID();
    results.clear();
    storage->textInElements(query, 0, results, limit);
    // Only a3 comes back although maxCount is 2 and b1 lies ahead, so a page shorter than maxCount
    // does not mean that the end was reached.
    EXPECT_EQ(texts(results), (std::vector<std::string>{"a3"}));

    // A fresh query drops the start ID left by the paging above.
    query = TextInQuery();
    query.interval = Interval(at(1, 0, 0), at(2, 23, 0));
    query.maxCount = 3;
    // Direction 1 collects from the newest line backwards: b2, b1 and a3 fill the page of three,
    // while a1 and a2 remain. The list is newest first in both directions.
    query.direction = 1;
    results.clear();
    storage->textInElements(query, 0, results, limit);
    EXPECT_TRUE(limit);
    EXPECT_EQ(texts(results), (std::vector<std::string>{"b2", "b1", "a3"}));
}

TEST_F(TextInTrackTest, OverwriteDropsAndTrimsSections) {
    std::vector<Line> lines;
    // 600 lines a day are more than the 511 records of one page, so the first section reaches into
    // the second page and can lose its front while its end stays.
    for (int i = 0; i < 600; ++i) {
        lines.push_back({DateTime(2024, 6, 1, 9, 0, 0, 0).addSeconds(i), "a"});
    }
    for (int i = 0; i < 600; ++i) {
        lines.push_back({DateTime(2024, 6, 2, 9, 0, 0, 0).addSeconds(i), "b"});
    }
    write(lines);
    storage->flushAll();
    // Kept as a copy, since the overwrites below change the track's own list and the later checks
    // need the old keys.
    const std::vector<TextInSectionEntry> before = storage->textInTrack().sections();
    ASSERT_EQ(before.size(), 2u);
    // The first page (511 records) goes: the first section now begins on the second page.
    storage->textInTrack().overwrite(before[0].firstKey + 600);
    std::vector<TextInSectionEntry> after = storage->textInTrack().sections();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_GT(after[0].firstKey, before[0].firstKey);
    EXPECT_EQ(after[0].lastKey, before[0].lastKey);
    TextInElement first;
    // Reads the oldest record still stored, so the trimmed section is checked against the track's
    // contents: its first key and begin time have to be those of that record.
    ASSERT_TRUE(StorageUtility(storage.get()).readFirstItem(PageType::TextIn, first));
    EXPECT_EQ(after[0].firstKey, first.mediaID());
    EXPECT_EQ(after[0].interval.getBegin(), first.dateTime());
    // Past the first section's end: only the second stays.
    storage->textInTrack().overwrite(before[1].firstKey + 1);
    // With its stop record the first section fills 601 places, so the second one also begins in
    // the second page. The first section has to go although both share that page.
    EXPECT_EQ(storage->textInTrack().sections().size(), 1u);
}
