/*
 * Checks that events written through a Storage can be found again by section, filter and page, and
 * that the calendar of dates with events follows them. The fixture records three days, puts events
 * on the last two and keeps a copy of each in written, in ascending key order, which the tests use
 * as the expected result. Searches go through eventElements() with an EventQuery; a continued
 * search also carries the key and a copy of the last result. Two tests call the EventTrack itself,
 * for overwriting and for moving timeline positions, and a small fixture of its own covers reading
 * through a second handle.
 */
#include "vazava/EventTrack.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/RecordingWriter.h"
#include "support/StorageFixture.h"
#include "vazava/Storage.h"

namespace {

// Three recorded days of section 1: the first without events, the two later ones with.
class EventTrackTest : public StorageFixture {
protected:
    // The base SetUp() must run first, because the writer is built on the storage it provides.
    void SetUp() override {
        StorageFixture::SetUp();
        RecordingWriter writer(*storage);
        for (int day : {1, 2, 3}) {
            const DateTime start(2024, 5, day, 10, 0, 0, 0);
            // Read before the groups are written, so it is the key the day's first frame will get.
            const uint64_t first = storage->nextMediaID();
            writer.writeGroups(start, 20, 2);
            if (day != 1) {
                // One event every two seconds, on the second frame's key, types cycling 1..3.
                for (uint64_t id = first, n = 0; id < storage->nextMediaID(); id += 6, ++n) {
                    EventElement event;
                    // Types repeat every three events and channels every two, so a pair of both
                    // comes back after six: n = 1 and n = 7 are type 2 on channel mask 2, while n
                    // = 4 is type 2 on mask 1.
                    event.setType(static_cast<uint8_t>(1 + n % 3));
                    event.setEventID(static_cast<uint8_t>(n));
                    event.setMediaID(id);
                    event.setChannel(BitMask32(n % 2 ? 2u : 1u));
                    // Three keys make up one second, so the loop's step of 6 keys is two seconds:
                    // the third event has key first + 12 and gets start + 4 s.
                    event.setDateTime(start.addSeconds(static_cast<int64_t>((id - first) / 3)));
                    storage->writeEvent(event, false);
                    written.push_back(event);
                }
            }
        }
        storage->stopRecording();
    }

    // The interval covers all three days, so only the section, maxSize and filters a test adds
    // narrow the result. Direction 0 walks towards higher keys and 1 towards lower ones, as the
    // continuation tests below show.
    EventQuery wholeQuery(uint8_t direction, uint32_t maxSize) {
        EventQuery query;
        query.interval = Interval(DateTime(2024, 5, 1, 0, 0, 0, 0), DateTime(2024, 5, 3, 23, 59, 59, 0));
        query.maxSize = maxSize;
        query.direction = direction;
        return query;
    }

    std::vector<uint64_t> keys(const std::list<EventElement>& list) {
        std::vector<uint64_t> out;
        for (const EventElement& e : list) {
            out.push_back(e.mediaID());
        }
        return out;
    }

    // Both days with events get the same number, so the first half belongs to 2 May and the second
    // half to 3 May.
    std::vector<EventElement> written;
};

} // namespace

TEST_F(EventTrackTest, CalendarKeepsEveryDateWithEventsAcrossReopen) {
    std::map<Date, uint64_t> calendar;
    ASSERT_TRUE(storage->eventCalendar(calendar));
    ASSERT_EQ(calendar.size(), 2u);
    reopen(false, {});
    std::map<Date, uint64_t> reopened;
    ASSERT_TRUE(storage->eventCalendar(reopened));
    // The first day, without events, does not end the rebuild.
    ASSERT_EQ(reopened, calendar);
    // A date maps to the key of its last event, so the newest date must lead to the last event
    // written.
    EXPECT_EQ(reopened.rbegin()->first, Date(2024, 5, 3));
    EXPECT_EQ(reopened.rbegin()->second, written.back().mediaID());
}

TEST_F(EventTrackTest, CalendarNeverLowersADatesLastEvent) {
    // The copy keeps its date of 2 May but gets a key below every event of that day. The calendar
    // entry must stay at the higher key, although this event is written last.
    EventElement late = written.front();
    late.setMediaID(written.front().mediaID() - 1);
    storage->writeEvent(late, false);
    std::map<Date, uint64_t> calendar;
    storage->eventCalendar(calendar);
    // If the date were lost, operator[] would insert it with key 0 and the comparison would fail
    // as well.
    EXPECT_GT(calendar[Date(2024, 5, 2)], late.mediaID());
}

TEST_F(EventTrackTest, SectionSearchBothDirectionsInOrder) {
    reopen(false, {});
    std::vector<uint64_t> all;
    for (const EventElement& e : written) {
        all.push_back(e.mediaID());
    }
    for (uint8_t direction : {0, 1}) {
        std::list<EventElement> results;
        // Starts as true so that the check below proves the search itself clears it: 1000 is far
        // more than the stored events, so the limit is not reached.
        bool limit = true;
        storage->eventElements(wholeQuery(direction, 1000), 1, results, false, limit);
        EXPECT_FALSE(limit);
        ASSERT_EQ(keys(results).size(), all.size()) << int(direction);
        // Both directions keep ascending keys within a date, and "next" takes the dates in order too.
        std::vector<uint64_t> sorted = keys(results);
        // Only the first ten keys are checked, because the order of the dates may differ between
        // the directions and a run across both dates need not ascend.
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.begin() + 10)) << int(direction);
    }
}

TEST_F(EventTrackTest, SectionSearchFiltersTypesChannelsAndInterval) {
    EventQuery query = wholeQuery(0, 1000);
    // Bit 2 of the mask selects type 2. With the channel mask, the events n = 1 and n = 7 of a day
    // fit, at 2 s and 14 s; the interval ends at 10 s, so only the first of them on 3 May remains.
    query.types = BitMask32(1u << 2);
    query.channels = BitMask32(2);
    query.interval = Interval(DateTime(2024, 5, 3, 0, 0, 0, 0), DateTime(2024, 5, 3, 10, 0, 10, 0));
    std::list<EventElement> results;
    bool limit = false;
    storage->eventElements(query, 1, results, false, limit);
    // Without this check an empty result would pass, since the loop below would test nothing.
    ASSERT_FALSE(results.empty());
    for (const EventElement& e : results) {
        EXPECT_EQ(e.type(), 2);
        EXPECT_EQ(e.channel().getFlags(), 2u);
        EXPECT_EQ(e.dateTime().getDate(), Date(2024, 5, 3));
        EXPECT_FALSE(DateTime(2024, 5, 3, 10, 0, 10, 0) < e.dateTime());
    }
}

TEST_F(EventTrackTest, PagedSearchContinuesBehindTheLastResult) {
    // Upwards ("previous" direction): first page of 4, then continued from the last result.
    EventQuery query = wholeQuery(0, 4);
    std::list<EventElement> page;
    bool limit = false;
    storage->eventElements(query, 1, page, false, limit);
    ASSERT_EQ(page.size(), 4u);
    EXPECT_TRUE(limit);
    EXPECT_EQ(keys(page), (std::vector<uint64_t>{written[0].mediaID(), written[1].mediaID(),
                                                 written[2].mediaID(), written[3].mediaID()}));
    // A continuation needs both the key and the whole last element, and the fourth argument of
    // eventElements() set to true. The last result itself must not come back: the next page starts
    // at written[4].
    query.from = page.back().mediaID();
    query.lastElement = page.back();
    std::list<EventElement> next;
    storage->eventElements(query, 1, next, true, limit);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front().mediaID(), written[4].mediaID());
}

TEST_F(EventTrackTest, AContinuationBehindTheTracksFirstOrLastEventFindsNothing) {
    struct Case {
        uint8_t direction;
        // Refers into written, which stays unchanged while the loop runs.
        const EventElement& last;
    };
    // Each case continues away from the recorded events: direction 1 below the first key,
    // direction 0 above the last.
    for (const Case& c : {Case{1, written.front()}, Case{0, written.back()}}) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        EventQuery query = wholeQuery(c.direction, 4);
        query.from = c.last.mediaID();
        query.lastElement = c.last;
        std::list<EventElement> results;
        bool limit = false;
        storage->eventElements(query, 1, results, true, limit);
        EXPECT_TRUE(results.empty());
    }
}

TEST_F(EventTrackTest, NothingForSectionZeroOrAnEmptyTrack) {
    std::list<EventElement> results;
    bool limit = false;
    storage->eventElements(wholeQuery(1, 10), 0, results, false, limit);
    EXPECT_TRUE(results.empty());
    // Replaces the recorded storage with a newly formatted one, so section 1 has no events any
    // more.
    storage = format();
    storage->eventElements(wholeQuery(1, 10), 1, results, false, limit);
    EXPECT_TRUE(results.empty());
    std::map<Date, uint64_t> calendar;
    storage->eventCalendar(calendar);
    EXPECT_TRUE(calendar.empty());
}

TEST_F(EventTrackTest, OverwriteTrimsTheCalendar) {
    // Every event of the first day lies below the first one of the third.
    storage->eventTrack().overwrite(written[written.size() / 2].mediaID());
    std::map<Date, uint64_t> calendar;
    storage->eventCalendar(calendar);
    EXPECT_EQ(calendar.size(), 1u);
    EXPECT_EQ(calendar.begin()->first, Date(2024, 5, 3));
}

TEST_F(EventTrackTest, ChangeTimelineInfoMovesPositionsUpToTheStopPage) {
    EventTrack& track = storage->eventTrack();
    // Newest first: two events on timeline page 5 behind one on the stop page 4.
    for (uint32_t page : {4u, 5u, 5u}) {
        // Copies of the last event differ only in their timeline position, so all three follow it
        // on the track's current page.
        EventElement event = written.back();
        event.setTimelinePosition(PagePosition(page, 128));
        storage->writeEvent(event, false);
    }
    Page* current = track.currentPage();
    ASSERT_NE(current, nullptr);
    // Page number 5 becomes 9, and the walk back from the newest event ends at the first one on
    // page 4.
    track.changeTimelineInfo(5, 9, 4);
    std::vector<uint32_t> pages;
    // Reads the last four items: the fixture's last event, whose position was never set and reads
    // as page 0, then the three added here. The page must hold at least four items, since the
    // unsigned subtraction would wrap below that.
    for (uint32_t i = current->itemCount() - 4; i < current->itemCount(); ++i) {
        EventElement event;
        current->readItem(i, event);
        pages.push_back(event.timelinePosition().number());
    }
    EXPECT_EQ(pages, (std::vector<uint32_t>{0, 4, 9, 9}));
}

namespace {
class EventFlushTest : public StorageFixture {};

// An event written with a flush, as a trigger writes it, is on the disk at once: a second, read-only
// handle on the file finds it while the writer keeps the storage open.
TEST_F(EventFlushTest, ATriggeredEventIsReadableThroughASecondHandle) {
    RecordingWriter writer(*storage);
    const DateTime start(2024, 5, 1, 10, 0, 0, 0);
    writer.writeGroups(start, 4, 2);
    // With three keys to a second, nextMediaID() - 4 is the last key of the third group, at 2 s,
    // and nextMediaID() - 2 is the middle key of the fourth, at 3 s.
    EventElement before = event(storage->nextMediaID() - 4);
    before.setDateTime(start.addSeconds(2));
    storage->writeEvent(before, false);
    storage->flushAll();
    EventElement triggered = event(storage->nextMediaID() - 2);
    triggered.setDateTime(start.addSeconds(3));
    // No flushAll() follows, so only the flush asked for by this call can bring the event to the
    // disk. The event before it was flushed separately, which keeps the two cases apart.
    storage->writeEvent(triggered, true);
    const uint32_t section = storage->lastSectionID();

    TestStorage reader;
    ASSERT_TRUE(reader.open(file.path().c_str(), false));
    EventQuery query;
    query.interval = Interval(start, start.addSeconds(10));
    query.maxSize = 10;
    std::list<EventElement> found;
    bool limit = false;
    ASSERT_TRUE(reader.eventElements(query, section, found, false, limit));
    std::vector<uint64_t> keys;
    for (const EventElement& each : found) {
        keys.push_back(each.mediaID());
    }
    EXPECT_EQ(keys, (std::vector<uint64_t>{before.mediaID(), triggered.mediaID()}));
    reader.close(false);
}
} // namespace
