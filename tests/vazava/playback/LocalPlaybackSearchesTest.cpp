/*
 * Checks the client's searches and its jumps against one recording of two days, with three seconds
 * in each. Calendar, time table, event and text-in results arrive as messages at the window, so
 * the tests pump messages until a new result is there, while section lists, frames and stops reach
 * the listener. Continued searches depend on the search before them, so their order within a test
 * matters. Expected values come from the same fixture functions that wrote the recording.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "LocalPlaybackFixture.h"
#include "protocol/playback/EventListRequest.h"
#include "protocol/playback/PlaybackMessages.h"
#include "protocol/playback/PlaybackRequest.h"

namespace {

// Default times leave both ends unlimited, so a search over this interval that finds nothing has
// failed on its words, not on its times.
const Interval Open{DateTime(), DateTime()};
// Both recording days.
const Interval Days{timeOf(1, 0).addSeconds(-3600), timeOf(2, 0).addSeconds(3600)};

std::vector<uint32_t> sectionsOf(const TimeTable& table) {
    std::vector<uint32_t> out;
    for (const TimeSlice& slice : table) {
        out.push_back(slice.sectionId);
    }
    return out;
}

std::vector<DateTime> timesOf(const EventList& list) {
    std::vector<DateTime> out;
    for (const EventEntry& entry : list.entries) {
        out.push_back(entry.time);
    }
    return out;
}

std::vector<std::string> textsOf(const TextInList& list) {
    std::vector<std::string> out;
    for (const TextInEntry& entry : list.entries) {
        out.emplace_back(entry.text);
    }
    return out;
}

// The data frame's payload: the record's section, state bytes, word and text, zeros behind them.
std::vector<uint8_t> dataPayload(uint32_t section, uint32_t second) {
    // The vector starts as zeros, which supplies the upper bytes of the section as well as the
    // filling behind the text.
    std::vector<uint8_t> bytes(128, 0);
    bytes[0] = static_cast<uint8_t>(section);
    bytes[4] = static_cast<uint8_t>(second + 1);
    // The G-sensor value -1 as an unsigned byte.
    bytes[5] = 0xFF;
    bytes[6] = 2;
    bytes[7] = static_cast<uint8_t>(second);
    const uint32_t word = 0x12345600u + second;
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: second 1 gives the word 0x12345601, stored as 01 56 34 12.
        bytes[8 + i] = static_cast<uint8_t>(word >> (8 * i));
    }
    const std::string text = dataTextOf(section, second);
    std::memcpy(bytes.data() + 12, text.data(), text.size());
    return bytes;
}

} // namespace

class LocalPlaybackSearchesTest : public LocalPlaybackClientTest {
protected:
    // The base SetUp has to run first, since it creates and starts the client that ready connects.
    // The recording then holds 2 x 3 seconds, which makes 18 video frames and 6 each of text-in
    // records, data records and events.
    void SetUp() override {
        LocalPlaybackClientTest::SetUp();
        Recording recording;
        recording.sections = {1, 2};
        recording.extras = true;
        recordFile(dir.file("backup.strg"), recording);
        ready(dir.file("backup.strg"));
    }

    // The count is taken before the request, so an older list cannot pass for the answer. The
    // reference points into the window's own results; the tests finish reading one list before
    // they ask for the next, and copy an entry they need for longer.
    const EventList& eventList(const std::function<void()>& request) {
        const size_t before = window.eventLists.size();
        request();
        EXPECT_TRUE(pumpUntil([&] { return window.eventLists.size() > before; }));
        return window.eventLists.back();
    }

    // Works like eventList, on the window's text-in results.
    const TextInList& textInList(const std::function<void()>& request) {
        const size_t before = window.textInLists.size();
        request();
        EXPECT_TRUE(pumpUntil([&] { return window.textInLists.size() > before; }));
        return window.textInLists.back();
    }
};

TEST_F(LocalPlaybackSearchesTest, CalendarsTimeTableAndSectionsComeFromTheStorage) {
    // The three calendars differ only in the method called and the message that answers it, so one
    // loop covers them.
    struct Case {
        void (LocalPlaybackClient::*request)();
        uint32_t message;
    };
    const DateSet days{timeOf(1, 0).getDate(), timeOf(2, 0).getDate()};
    for (const Case& c :
         {Case{&LocalPlaybackClient::requestRecordingCalendar, WM_PLAYBACK_RECORDING_CALENDAR},
          Case{&LocalPlaybackClient::requestEventCalendar, WM_PLAYBACK_EVENT_CALENDAR},
          Case{&LocalPlaybackClient::requestTextInCalendar, WM_PLAYBACK_TEXT_IN_CALENDAR}}) {
        SCOPED_TRACE(c.message);
        const size_t before = window.dateSets.size();
        (client.get()->*c.request)();
        ASSERT_TRUE(pumpUntil([&] { return window.dateSets.size() > before; }));
        // All three kinds of calendar land in the same list; the message number stored with each
        // tells them apart.
        EXPECT_EQ(window.dateSets.back().first, c.message);
        EXPECT_EQ(window.dateSets.back().second, days);
    }

    client->requestRecordingTimeTable(Days, BitMask32(1));
    ASSERT_TRUE(pumpUntil([&] { return !window.timeTables.empty(); }));
    // One slice per section, oldest first, although both days were asked for in a single interval.
    ASSERT_EQ(sectionsOf(window.timeTables.back()), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(window.timeTables.back().front().interval.getBegin(), timeOf(1, 0));
    EXPECT_TRUE(window.timeTables.back().front().channels.equals(BitMask32(1)));
    // Only the second day.
    client->requestRecordingTimeTable(Interval(timeOf(2, 0), timeOf(2, 5)), BitMask32(1));
    // The window is new for each test, so the second request brings the count to exactly 2.
    ASSERT_TRUE(pumpUntil([&] { return window.timeTables.size() == 2; }));
    EXPECT_EQ(sectionsOf(window.timeTables.back()), std::vector<uint32_t>{2});

    // The section list goes to the listener at once.
    client->requestSectionList(Days, BitMask32(1));
    const std::vector<ListenerCall> lists = listener.callsOf(ListenerCall::SECTION_LIST);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].sections, (SectionIds{1, 2}));
}

// The six events are motion at seconds 0 and 2 and sensor at second 1 of each day. Each continued
// search starts from where the one before it ended, so these steps cannot be reordered.
TEST_F(LocalPlaybackSearchesTest, EventListPagesIntoOlderSectionsAndClosesUpPastTheEnd) {
    const BitMask32 all(1);
    const uint32_t both = EVENT_MOTION | EVENT_SENSOR;
    // The newest four events, oldest first, over both sections.
    const EventList& first =
        eventList([&] { client->requestEventList(EventListRequest(Days, all, both, 4)); });
    ASSERT_EQ(timesOf(first),
              (std::vector<DateTime>{timeOf(1, 2), timeOf(2, 0), timeOf(2, 1), timeOf(2, 2)}));
    // Next leads towards older events here: the list starts at the newest, so nothing lies before
    // it, while two older events remain.
    EXPECT_FALSE(first.hasPrevious);
    EXPECT_TRUE(first.hasNext);
    EXPECT_EQ(first.entries[0].kind, EVENT_MOTION);
    EXPECT_EQ(first.entries[2].kind, EVENT_SENSOR);
    // The first word of the position is the section; entry 1 is the first event of the second day.
    EXPECT_EQ(first.entries[1].position.word(0), 2u);

    const EventList& older = eventList([&] { client->requestEventListContinue(4, true); });
    // Four were asked for, but only two of the six are left, so the list comes back short.
    EXPECT_EQ(timesOf(older), (std::vector<DateTime>{timeOf(1, 0), timeOf(1, 1)}));
    EXPECT_TRUE(older.hasPrevious);
    EXPECT_FALSE(older.hasNext);

    const EventList& beyond = eventList([&] { client->requestEventListContinue(4, true); });
    // Going on past the oldest event still posts a list, an empty one, and previous stays set
    // because the newer events can be reached again.
    EXPECT_TRUE(beyond.entries.empty());
    EXPECT_TRUE(beyond.hasPrevious);
    EXPECT_FALSE(beyond.hasNext);

    // Back from the end: the anchor moved one ID past the oldest event, which is not listed again.
    const EventList& newer = eventList([&] { client->requestEventListContinue(4, false); });
    ASSERT_FALSE(newer.entries.empty());
    // Only the lower bound and the order are checked, not the exact entries, because the window
    // starts after the oldest event.
    EXPECT_TRUE(timeOf(1, 0) < newer.entries.front().time);
    EXPECT_TRUE(std::is_sorted(newer.entries.begin(), newer.entries.end(),
                               [](const EventEntry& a, const EventEntry& b) { return a.time < b.time; }));
    // The oldest event was left out of this list, so there is still something older to go to.
    EXPECT_TRUE(newer.hasNext);
}

TEST_F(LocalPlaybackSearchesTest, EventListTakesOnlyTheAskedKinds) {
    struct Case {
        uint32_t kinds;
        std::vector<DateTime> times;
    };
    // Even seconds carry motion and odd ones a sensor event, which splits the six into four and
    // two. The last case matches nothing, yet a list must still arrive or eventList's wait fails.
    const Case cases[] = {
        {EVENT_MOTION, {timeOf(1, 0), timeOf(1, 2), timeOf(2, 0), timeOf(2, 2)}},
        {EVENT_SENSOR, {timeOf(1, 1), timeOf(2, 1)}},
        {EVENT_VIDEO_LOSS | EVENT_PANIC, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds);
        // The limit of 10 lies above the six recorded events, so each case fits in one list.
        const EventList& list =
            eventList([&] { client->requestEventList(EventListRequest(Days, BitMask32(1), c.kinds, 10)); });
        EXPECT_EQ(timesOf(list), c.times);
        for (const EventEntry& entry : list.entries) {
            EXPECT_NE(entry.kind & c.kinds, 0u);
        }
    }
}

// Text-in windows run from the oldest record forwards, the reverse of the event list, so next
// means later here.
TEST_F(LocalPlaybackSearchesTest, TextInWindowsMoveBothWays) {
    const std::vector<std::string> words{"total"};
    // The stored texts begin with TOTAL; the true flag ignores case, which is why the lower-case
    // word matches all six. Four of them fit the first window.
    const TextInList& first = textInList([&] { client->requestTextInList(Days, words, true, 4); });
    ASSERT_EQ(textsOf(first),
              (std::vector<std::string>{textInOf(1, 0), textInOf(1, 1), textInOf(1, 2), textInOf(2, 0)}));
    EXPECT_FALSE(first.hasPrevious);
    EXPECT_TRUE(first.hasNext);
    EXPECT_EQ(first.entries[3].time, timeOf(2, 0));
    // The record's section, which is 2 for the second day.
    EXPECT_EQ(first.entries[3].jumpValue, 2u);

    const TextInList& rest = textInList([&] { client->requestTextInListContinue(4, true); });
    EXPECT_EQ(textsOf(rest), (std::vector<std::string>{textInOf(2, 1), textInOf(2, 2)}));
    EXPECT_TRUE(rest.hasPrevious);
    EXPECT_FALSE(rest.hasNext);

    const TextInList& back = textInList([&] { client->requestTextInListContinue(3, false); });
    // The three records just before the last window, not the three before the first one: with 2.1
    // at its head, stepping back gives 1.1, 1.2 and 2.0.
    EXPECT_EQ(textsOf(back), (std::vector<std::string>{textInOf(1, 1), textInOf(1, 2), textInOf(2, 0)}));
    // Record 1.0 still lies before this window, and 2.1 and 2.2 after it.
    EXPECT_TRUE(back.hasPrevious);
    EXPECT_TRUE(back.hasNext);

    // An open end takes the recording's; case counts unless ignored.
    const TextInList& second =
        textInList([&] { client->requestTextInList(Interval(timeOf(2, 1), DateTime()), words, true, 10); });
    // The record at the very start of the interval is included.
    EXPECT_EQ(textsOf(second), (std::vector<std::string>{textInOf(2, 1), textInOf(2, 2)}));
    // With case counting, total does not match TOTAL, so the list is empty.
    EXPECT_TRUE(textInList([&] { client->requestTextInList(Open, words, false, 10); }).entries.empty());
}

TEST_F(LocalPlaybackSearchesTest, TextInAndDataRecordsReachTheListenerWhilePlaying) {
    // Data frames reach the listener in the client's backup mode, where every frame goes through one queue.
    client->setBackupMode(true);
    // Two sections of three seconds with three frames each make 18. The payloads returned are not
    // needed; the play only has to run to its end so that the records in between are delivered.
    playAll(timeOf(1, 0), 1, 18);
    ASSERT_TRUE(listener.waitFor(ListenerCall::TEXT_IN, 6, Patience));
    ASSERT_TRUE(listener.waitFor(ListenerCall::DATA, 6, Patience));
    std::vector<std::string> texts;
    for (const ListenerCall& call : listener.callsOf(ListenerCall::TEXT_IN)) {
        texts.push_back(call.text);
    }
    EXPECT_EQ(listener.callsOf(ListenerCall::TEXT_IN).back().time, timeOf(2, 2));
    std::vector<std::string> expectedTexts;
    std::vector<std::vector<uint8_t>> expectedData;
    // Builds the expectation in recording order, section by section, as playback has to cross from
    // the first day into the second without losing a record.
    for (uint32_t section : {1, 2}) {
        for (uint32_t second = 0; second < 3; ++second) {
            expectedTexts.push_back(textInOf(section, second));
            expectedData.push_back(dataPayload(section, second));
        }
    }
    // Comparing the whole lists also catches a repeated or reordered record, which the counts
    // waited for would not show.
    EXPECT_EQ(texts, expectedTexts);
    const std::vector<ListenerCall> data = listener.callsOf(ListenerCall::DATA);
    EXPECT_EQ(payloads(data), expectedData);
    EXPECT_EQ(data.back().time, timeOf(2, 2));
}

// The four kinds of jump name the same key frame in different ways, and each must show it first.
TEST_F(LocalPlaybackSearchesTest, JumpsLandOnTheKeyFrameTheyName) {
    const EventList& events = eventList([&] {
        client->requestEventList(EventListRequest(Days, BitMask32(1), EVENT_MOTION | EVENT_SENSOR, 10));
    });
    // Checked before entry 4 is read. The list runs from oldest to newest, so three events of the
    // first day come first and entry 4 is second 1 of the second day.
    ASSERT_EQ(events.entries.size(), 6u);
    // The event on the second day's second key frame.
    const EventEntry target = events.entries[4];
    ASSERT_EQ(target.time, timeOf(2, 1));
    ASSERT_EQ(target.position.word(0), 2u);

    // This jump gets by with the position alone, while the other three also name the channel.
    PlaybackRequest toPosition;
    toPosition.kind = PlaybackRequest::JUMP_TO_POSITION;
    toPosition.position = target.position;
    PlaybackRequest toEvent;
    toEvent.kind = PlaybackRequest::JUMP_TO_EVENT;
    toEvent.position = target.position;
    toEvent.channels = BitMask32(1);
    PlaybackRequest toMediaId;
    toMediaId.kind = PlaybackRequest::JUMP_TO_MEDIA_ID;
    toMediaId.value = 2;
    // The frame before the media ID (the key frame's follower), shown from its key frame.
    toMediaId.mediaId = target.eventId + 2;
    toMediaId.channels = BitMask32(1);
    // Position and time come from the same event, so both point at one frame.
    PlaybackRequest near;
    near.kind = PlaybackRequest::JUMP_TO_NEAR_POSITION;
    near.position = target.position;
    near.time = target.time;
    near.nearValue = 1;
    near.channels = BitMask32(1);
    for (const PlaybackRequest& request : {toPosition, toEvent, toMediaId, near}) {
        SCOPED_TRACE(request.kind);
        // Emptying the listener lets the waits below count from 1, and makes entry 0 the first
        // call of this request.
        listener.clear();
        client->play(request);
        ASSERT_TRUE(listener.waitFor(ListenerCall::STOPPED, 1, Patience));
        // These jumps end with StopFinished, unlike the fixture's jump to a time, which ends with
        // StopJumpFinished.
        EXPECT_EQ(listener.callsOf(ListenerCall::STOPPED)[0].value, LocalPlaybackClient::StopFinished);
        ASSERT_TRUE(listener.waitFor(ListenerCall::VIDEO, 1, Patience));
        const ListenerCall shown = listener.callsOf(ListenerCall::VIDEO)[0];
        // recordExtras gave the event the media ID of its key frame, so the event's ID identifies
        // the frame expected here.
        EXPECT_EQ(shown.mediaId, target.eventId);
        EXPECT_EQ(shown.time, target.time);
        EXPECT_EQ(shown.sequence, 0u);
        // The stop can overtake the request's last frames on their way: let them land before the next one.
        for (size_t seen = 0; seen != listener.count(ListenerCall::VIDEO);) {
            // The loop ends once 100 ms pass without a new frame. With counts of 1, 2 and 2 it
            // sleeps twice and then stops.
            seen = listener.count(ListenerCall::VIDEO);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}
