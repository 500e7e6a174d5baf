// The remote playback client against the playback recorder on loopback: the session's life as the
// control's window sees it, the searches and the storage handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RemotePlaybackFixture.h"
#include "basekit/BitMask32.h"
#include "basekit/Interval.h"
#include "protocol/playback/EventListRequest.h"
#include "support/DebugCapture.h"
#include "support/recorder/LiveRecorder.h"

namespace {
using namespace std::chrono_literals;

// The recorder's calendar has recordings on 5 and 7 March, so searches over this interval cross a
// day without any.
const Interval kAllRecorded{DateTime(2024, 3, 5, 0, 0, 0, 0), DateTime(2024, 3, 7, 23, 59, 59, 0)};
const Interval kFifth{DateTime(2024, 3, 5, 0, 0, 0, 0), DateTime(2024, 3, 5, 23, 59, 59, 0)};

std::vector<Date> daysOf(const DateSet& dates) {
    return std::vector<Date>(dates.begin(), dates.end());
}

// The body of the last packet of the type the recorder received.
std::vector<uint8_t> lastBody(RecorderConnection& connection, uint16_t type) {
    // Each match overwrites the one before, so the latest packet wins. A type that was never
    // received gives an empty body, which is why callers check the size before they index into it.
    std::vector<uint8_t> body;
    for (const ReceivedPacket& packet : connection.received()) {
        if (packet.type == type) {
            body = packet.body;
        }
    }
    return body;
}
} // namespace

TEST_F(RemotePlayback, LoginOpensTheSessionAndWaitsForAStorage) {
    login();
    const MessageWindow::Message* opened = window.last(WM_PLAYBACK_SESSION_OPENED);
    EXPECT_EQ(opened->wParam, static_cast<platform::ui::WPARAM>(handle));
    EXPECT_EQ(opened->lParam, 0);
    ASSERT_FALSE(window.systems.empty());
    EXPECT_EQ(window.systems.back().cameraCount(), 8);
    ASSERT_FALSE(window.products.empty());
    EXPECT_STREQ(window.products.back().name(), "SIM-DVR");
    EXPECT_EQ(client->sessionHandle(), handle);
    EXPECT_TRUE(client->isConnected());
    // An open session is not yet ready to play. The machine moves on to INIT once a storage has
    // been chosen, which is what ready() does on top of login().
    EXPECT_STREQ(state(), "STORAGE_UNKNOWN");
    EXPECT_EQ(client->maxMediaSize(), 0u);
    EXPECT_FALSE(client->backupNetworkFailSupported());
    EXPECT_EQ(client->remoteAudioInfo(), nullptr);
}

TEST_F(RemotePlayback, RecorderOptionsOfPlayback) {
    RecorderConfig config;
    // The login test sees the same flag false with the default configuration, so this one switch
    // makes the difference.
    config.switches = {33};
    login(config);
    EXPECT_TRUE(client->backupNetworkFailSupported());
}

// The 64 slots share a dispatcher that serves one connection at a time: a second connection waits for
// the first to end.
TEST_F(RemotePlayback, OneConnectionAtATime) {
    login();
    // The refusal is immediate: connect returns -1 while the first session holds the only
    // connection.
    EXPECT_EQ(client->connect("127.0.0.1", recorder.port(), "admin", "1234", 0, 0), -1);
    client->disconnect();
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_SESSION_CLOSED));
    // The closed message can arrive before the dispatcher is free again, so connect is tried until
    // it stops returning -1. The new handle is stored for the comparison at the end.
    ASSERT_TRUE(pumpUntil([&] {
        const int32_t next = client->connect("127.0.0.1", recorder.port(), "admin", "1234", 0, 0);
        if (next != -1) {
            handle = next;
        }
        return next != -1;
    }));
    // The count is 2 because the message from login() is still in the window's record. Waiting for
    // one would succeed at once on the old message.
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_SESSION_OPENED, 2));
    EXPECT_EQ(client->sessionHandle(), handle);
}

TEST_F(RemotePlayback, DisconnectEndsWithReason301) {
    ready();
    client->disconnect();
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_SESSION_CLOSED));
    // 301 stands for a close the client asked for itself; the test below checks that a close by
    // the recorder gives another reason.
    EXPECT_EQ(window.last(WM_PLAYBACK_SESSION_CLOSED)->lParam, 301);
    EXPECT_EQ(client->sessionHandle(), -1);
    EXPECT_FALSE(client->isConnected());
    EXPECT_STREQ(state(), "DISCONNECTED");
    // Without a session every request is ignored.
    client->requestRecordingCalendar();
    client->requestPlay(PlayRequest());
    // The storage change is the one request of the three with a result to check: -1 here, against
    // 0 when it is accepted.
    EXPECT_EQ(client->requestStorageChange("REC-0"), -1);
}

TEST_F(RemotePlayback, TheRecorderClosingReportsItsReason) {
    login();
    recorderSide->close();
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_SESSION_CLOSED));
    const platform::ui::LPARAM reason = window.last(WM_PLAYBACK_SESSION_CLOSED)->lParam;
    // The exact reason is left open. It must differ from 301, the client's own disconnect, and
    // must not be 0.
    EXPECT_NE(reason, 301);
    EXPECT_NE(reason, 0);
    EXPECT_STREQ(state(), "DISCONNECTED");
}

TEST_F(RemotePlayback, FinAndUnknownPackets) {
    login();
    // The recorder's side sends this unasked, so the test has no request to wait on and pumps
    // until the window has recorded the fin.
    liverecorder::sendPacket(*recorderSide, 6, WireBytes().u8(2).text("maintenance").u16(9));
    ASSERT_TRUE(pumpUntil([&] { return !window.fins.empty(); }));
    EXPECT_STREQ(window.fins.back().text(), "maintenance");
    EXPECT_EQ(window.fins.back().value(), 9);
    // A type only the client sends is answered as unknown.
    liverecorder::sendPacket(*recorderSide, 0x206, WireBytes().u32(1));
    ASSERT_TRUE(recorderSide->waitForPackets(9, 1));
    // The answer carries the refused type with its high byte first, so 0x206 becomes 0x02, 0x06,
    // followed by two zero bytes.
    EXPECT_EQ(lastBody(*recorderSide, 9), (std::vector<uint8_t>{0x02, 0x06, 0x00, 0x00}));
}

TEST_F(RemotePlayback, StorageListOfARecorderBefore12IsAnsweredLocally) {
    login(); // version 1.0.0
    client->requestStorageList();
    ASSERT_TRUE(pumpUntil([&] { return !window.storageLists.empty(); }));
    ASSERT_EQ(window.storageLists.back().entries.size(), 1u);
    EXPECT_EQ(window.storageLists.back().entries[0].storageType, 0u);
    EXPECT_STREQ(window.storageLists.back().entries[0].storageId, "");
    // No 0x212 packet reached the recorder, so the single entry above was made by the client. It
    // still arrives through the window like a real list, and callers need no separate path for old
    // recorders.
    EXPECT_EQ(recorderSide->receivedCount(0x212), 0u);
}

TEST_F(RemotePlayback, StorageListAndChangeOfANewerRecorder) {
    RecorderConfig config;
    // The first version part is above 1, so this time the client really asks and gets the
    // recorder's two entries.
    config.productVersion = "2.0.0";
    login(config);
    client->requestStorageList();
    ASSERT_TRUE(pumpUntil([&] { return !window.storageLists.empty(); }));
    const StorageList& list = window.storageLists.back();
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_STREQ(list.entries[1].storageId, "ARCHIVE-1");
    EXPECT_EQ(list.entries[1].storageType, 2u);
    // The 0 says only that the request was accepted. The change is complete when the window
    // message arrives, and only then are the recorder's note of the id and the INIT state checked.
    EXPECT_EQ(client->requestStorageChange("ARCHIVE-1"), 0);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_STORAGE_CHANGED));
    EXPECT_EQ(recorder.lastStorageChange(), "ARCHIVE-1");
    EXPECT_STREQ(state(), "INIT");
}

TEST_F(RemotePlayback, ProductCode204ChangesStorageWithoutAsking) {
    RecorderConfig config;
    config.productCode = 204;
    login(config);
    EXPECT_EQ(client->requestStorageChange("anything"), 0);
    // Nothing has pumped messages since the request, so the count must still be 0. A client that
    // called the window directly would fail here.
    EXPECT_EQ(window.count(WM_PLAYBACK_STORAGE_CHANGED), 0u); // posted, not yet handled
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_STORAGE_CHANGED));
    EXPECT_STREQ(state(), "INIT");
    // A packet sent by mistake would need a moment to reach the recorder. Without the pause the
    // zero count below could pass too early.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(recorderSide->receivedCount(0x213), 0u);
}

TEST(StorageListVersions, FirstPartAboveOneOrSecondAtLeastTwo) {
    const struct {
        const char* version;
        // Parts compare as numbers, so the 10 in "1.10.1" is at least 2, and the 9 in "1.1.9" has
        // no say. Empty parts are skipped: "1..2" reads as 1 and 2 and is supported, while ".."
        // has no part at all.
        bool supported;
    } cases[] = {{"2.0.0", true}, {"1.2", true}, {"1.10.1", true}, {"1.1.9", false}, {"1.1", false},
                 {"1", false},    {"3", true},   {"", false},      {"..", false},    {"1..2", true}};
    for (const auto& test : cases) {
        EXPECT_EQ(versionSupportsStorageList(test.version), test.supported) << '"' << test.version << '"';
    }
}

TEST_F(RemotePlayback, CalendarsOfRecordingsEventsAndTextIn) {
    ready();
    client->requestRecordingCalendar();
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_RECORDING_CALENDAR));
    // Two dates of four bytes each, the year high byte first: 0x076C is 1900 and 0x0834 is 2100.
    // The client therefore asks for 1 January 1900 to 31 December 2100, wide enough to take in any
    // recording.
    EXPECT_EQ(lastBody(*recorderSide, 0x201),
              (std::vector<uint8_t>{0x07, 0x6C, 0x01, 0x01, 0x08, 0x34, 0x0C, 0x1F}));
    // Each request waits for the previous answer, which fixes the order of the date sets checked
    // by index below.
    client->requestTextInCalendar();
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_TEXT_IN_CALENDAR));
    client->requestEventCalendar();
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_EVENT_CALENDAR));
    ASSERT_EQ(window.dateSets.size(), 3u);
    EXPECT_EQ(window.dateSets[0].first, WM_PLAYBACK_RECORDING_CALENDAR);
    EXPECT_EQ(daysOf(window.dateSets[0].second), (std::vector<Date>{Date(2024, 3, 5), Date(2024, 3, 7)}));
    EXPECT_EQ(window.dateSets[1].first, WM_PLAYBACK_TEXT_IN_CALENDAR);
    EXPECT_EQ(daysOf(window.dateSets[1].second), (std::vector<Date>{Date(2024, 3, 5)}));
    EXPECT_EQ(window.dateSets[2].first, WM_PLAYBACK_EVENT_CALENDAR);
    EXPECT_EQ(daysOf(window.dateSets[2].second), (std::vector<Date>{Date(2024, 3, 5), Date(2024, 3, 7)}));
    // The text-in and event calendars share packet type 0x209, so the last body belongs to the
    // event request, and byte 8 tells the two apart.
    const std::vector<uint8_t> textIn = lastBody(*recorderSide, 0x209);
    ASSERT_EQ(textIn.size(), 12u);
    EXPECT_EQ(textIn[8], 0); // the last one asked the event days
}

TEST_F(RemotePlayback, TimeTablePerCameraOrderedBySection) {
    ready();
    // Mask 0x5 has bits 0 and 2 set. With two sections on that day this gives 2 x 2 = 4 slices,
    // each with a single camera bit.
    client->requestRecordingTimeTable(kFifth, BitMask32(0x5));
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_TIME_TABLE));
    ASSERT_EQ(window.timeTables.size(), 1u);
    const TimeTable& slices = window.timeTables[0];
    ASSERT_EQ(slices.size(), 4u);
    // The section is the outer order and the camera the inner one, so both cameras of section 1
    // come before section 2.
    const uint32_t sections[] = {1, 1, 2, 2};
    const uint32_t cameras[] = {0x1, 0x4, 0x1, 0x4};
    for (size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(slices[n].sectionId, sections[n]) << n;
        EXPECT_EQ(slices[n].channels.getFlags(), cameras[n]) << n;
    }
    EXPECT_EQ(slices[0].interval.getBegin(), DateTime(2024, 3, 5, 10, 0, 0, 0));
    EXPECT_EQ(slices[2].interval.getEnd(), DateTime(2024, 3, 5, 14, 0, 5, 0));
}

TEST_F(RemotePlayback, SectionListGoesToTheListener) {
    ready();
    client->requestSectionList(kAllRecorded, BitMask32(0x3));
    // Unlike the calendars and the time table, this answer is a listener call and puts no message
    // in the window, so the wait is on the listener.
    ASSERT_TRUE(listener.waitFor(ListenerCall::SECTION_LIST, 1));
    const ListenerCall call = listener.callsOf(ListenerCall::SECTION_LIST)[0];
    EXPECT_EQ(call.handle, handle);
    EXPECT_EQ(call.value, 3u);
    EXPECT_EQ(call.sections, (SectionIds{1, 2, 3}));
    // The mask went before the interval.
    const std::vector<uint8_t> request = lastBody(*recorderSide, 0x204);
    // Four bytes of mask, high byte first, leave 16 for the two ends of the interval.
    ASSERT_EQ(request.size(), 20u);
    EXPECT_EQ(std::vector<uint8_t>(request.begin(), request.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 3}));
}

TEST_F(RemotePlayback, EventSearchPagesForwardAndBack) {
    ready();
    client->requestEventList(EventListRequest(kAllRecorded, BitMask32(0xF), 0x7F, 4));
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_EVENT_LIST, 1));
    // Continuing passes just a page size and a direction, not the search itself. Waiting for each
    // page first also keeps the pages in the order the indexes below rely on.
    client->requestEventListContinue(4, true);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_EVENT_LIST, 2));
    client->requestEventListContinue(4, true);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_EVENT_LIST, 3));
    client->requestEventListContinue(4, false);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_EVENT_LIST, 4));
    const std::vector<EventList>& pages = window.eventLists;
    EXPECT_EQ(pages[0].entries.size(), 4u);
    EXPECT_FALSE(pages[0].hasPrevious);
    EXPECT_TRUE(pages[0].hasNext);
    EXPECT_TRUE(pages[1].hasPrevious);
    ASSERT_EQ(pages[2].entries.size(), 1u);
    EXPECT_FALSE(pages[2].hasNext);
    // One step back from the third page leads to the second, so the fourth answer must begin with
    // the same event as pages[1].
    EXPECT_EQ(pages[3].entries.front().eventId, pages[1].entries.front().eventId);
    // Events come in time order with the position of their frame.
    const auto& recording = recorder.recording();
    const EventEntry& first = pages[0].entries[0];
    EXPECT_EQ(first.time, DateTime(2024, 3, 5, 10, 0, 1, 0));
    EXPECT_EQ(first.kind, 8);
    // The second word of the position serves as the frame's index in the recording, which links
    // the event to the camera of that frame.
    EXPECT_EQ(recording.frameAt(first.position.word(1))->camera, 1);
    EXPECT_EQ(pages[2].entries[0].kind, 4);
    EXPECT_EQ(pages[2].entries[0].channels.getFlags(), 8u);

    // A new search replaces the one paged through above. Ten entries are allowed but two match, so
    // the size shows that the camera mask and the kinds really filter.
    client->requestEventList(EventListRequest(kAllRecorded, BitMask32(0x1), EVENT_MOTION | EVENT_PANIC, 10));
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_EVENT_LIST, 5));
    ASSERT_EQ(window.eventLists[4].entries.size(), 2u);
    EXPECT_EQ(window.eventLists[4].entries[0].kind, EVENT_MOTION);
    EXPECT_EQ(window.eventLists[4].entries[1].kind, EVENT_PANIC);
}

TEST_F(RemotePlayback, TextInSearchMatchesTextsWithOrWithoutCase) {
    ready();
    // The flag true ignores case, so "coffee" finds "COFFEE". The same search with false finds
    // nothing.
    client->requestTextInList(kAllRecorded, {"coffee"}, true, 10);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_TEXT_IN_LIST, 1));
    client->requestTextInList(kAllRecorded, {"coffee"}, false, 10);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_TEXT_IN_LIST, 2));
    // One matching text is enough. "SALE 0003 Cake 3.20" does not contain "cake" when case counts,
    // yet it is found through "SALE". The three matches fill one page of two and leave one for the
    // next.
    client->requestTextInList(kAllRecorded, {"SALE", "cake"}, false, 2);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_TEXT_IN_LIST, 3));
    client->requestTextInListContinue(2, true);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_TEXT_IN_LIST, 4));
    const std::vector<TextInList>& lists = window.textInLists;
    ASSERT_EQ(lists[0].entries.size(), 2u);
    EXPECT_STREQ(lists[0].entries[0].text, "SALE 0001 COFFEE 2.50");
    EXPECT_STREQ(lists[0].entries[1].text, "REFUND 0001 COFFEE");
    EXPECT_TRUE(lists[1].entries.empty());
    ASSERT_EQ(lists[2].entries.size(), 2u);
    EXPECT_TRUE(lists[2].hasNext);
    ASSERT_EQ(lists[3].entries.size(), 1u);
    EXPECT_STREQ(lists[3].entries[0].text, "SALE 0003 Cake 3.20");
    EXPECT_TRUE(lists[3].hasPrevious);
    EXPECT_EQ(lists[3].entries[0].mediaId, recorder.recording().textIns()[3].mediaId);
}

TEST_F(RemotePlayback, AdditionalDataIsWrittenToTheDebugOutput) {
    login();
    // The answer is looked for in the debug text alone, so the capture must exist before the
    // request is sent.
    DebugCapture debug;
    client->sendAdditionalDataRequest(handle, kFifth, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return debug.contains("GSensor"); }));
    EXPECT_TRUE(debug.contains("Section :7, speedPulse :120, vehicle : 3, GSensor (-1,0,5)"));
}

TEST_F(RemotePlayback, ARequestOnAStaleHandleThrows) {
    login();
    const int32_t old = handle;
    client->disconnect();
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_SESSION_CLOSED));
    // The close is posted before the facade lets the handle go.
    EXPECT_TRUE(pumpUntil([&] {
        try {
            // This call takes a handle and throws once it is gone, whereas
            // requestRecordingCalendar is simply ignored without a session. It may still go
            // through on the first tries, so it is repeated until it throws.
            client->sendRecordingCalendarRequest(old, Date(2024, 1, 1), Date(2024, 12, 31));
            return false;
        } catch (const InvalidSessionHandleException&) {
            return true;
        }
    }));
}

namespace {
// A recorder with 250 motion events and 150 text-in lines on 5 March.
class BusyRecorderPlayback : public RemotePlayback {
protected:
    BusyRecorderPlayback() : RemotePlayback(playbackrecording::Recording::busy(250, 150)) {}
};
} // namespace

TEST_F(BusyRecorderPlayback, EventsAndTextInPageAHundredAtATime) {
    ready();
    const Interval day(DateTime(2024, 3, 5, 0, 0, 0, 0), DateTime(2024, 3, 5, 23, 59, 59, 0));
    client->requestEventList(EventListRequest(day, BitMask32(0xFFFF), EVENT_MOTION, 100));
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_EVENT_LIST, 1));
    // Two steps forward reach the end of the 250 events, and two steps back return to the start.
    for (const bool forward : {true, true, false, false}) {
        // The number of pages is taken before the request, so the wait is for exactly one more.
        const size_t pages = window.eventLists.size();
        client->requestEventListContinue(100, forward);
        ASSERT_TRUE(window.waitFor(WM_PLAYBACK_EVENT_LIST, pages + 1));
    }
    struct Page {
        size_t count;
        bool previous, next;
    };
    // 250 events make pages of 100, 100 and 50. The steps back return full pages, and the flags
    // follow the place: no previous on the first page, no next on the third.
    const std::vector<Page> expected = {{100, false, true}, {100, true, true}, {50, true, false},
                                        {100, true, true}, {100, false, true}};
    ASSERT_EQ(window.eventLists.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(window.eventLists[n].entries.size(), expected[n].count) << n;
        EXPECT_EQ(window.eventLists[n].hasPrevious, expected[n].previous) << n;
        EXPECT_EQ(window.eventLists[n].hasNext, expected[n].next) << n;
    }
    EXPECT_EQ(window.eventLists[3].entries.front().eventId, window.eventLists[1].entries.front().eventId);
    EXPECT_EQ(window.eventLists[4].entries.front().eventId, window.eventLists[0].entries.front().eventId);
    // Every event is a motion event of 5 March, in time order.
    DateTime last(2024, 3, 5, 0, 0, 0, 0);
    // Pages 3 and 4 repeat earlier events, so including them would send the time backwards and
    // break the order check.
    for (size_t page : {0u, 1u, 2u}) {
        for (const EventEntry& entry : window.eventLists[page].entries) {
            EXPECT_EQ(entry.kind, EVENT_MOTION);
            EXPECT_EQ(entry.time.getDate(), Date(2024, 3, 5));
            // Equal times are allowed, as several events may share a moment; only a step back in
            // time fails.
            EXPECT_FALSE(entry.time < last);
            last = entry.time;
        }
    }

    client->requestTextInList(day, {"LINE"}, false, 100);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_TEXT_IN_LIST, 1));
    client->requestTextInListContinue(100, true);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_TEXT_IN_LIST, 2));
    ASSERT_EQ(window.textInLists.size(), 2u);
    EXPECT_EQ(window.textInLists[0].entries.size(), 100u);
    EXPECT_TRUE(window.textInLists[0].hasNext);
    EXPECT_EQ(window.textInLists[1].entries.size(), 50u);
    EXPECT_FALSE(window.textInLists[1].hasNext);
    EXPECT_TRUE(window.textInLists[1].hasPrevious);
    // The full number narrows 150 lines to one, although the page has room for 100.
    client->requestTextInList(day, {"LINE 0149"}, false, 100);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_TEXT_IN_LIST, 3));
    EXPECT_EQ(window.textInLists[2].entries.size(), 1u);
}

TEST_F(RemotePlayback, StorageListOfTheTestsOwn) {
    // The types are unsorted and type 1 appears twice. The client must keep the recorder's order
    // and must not merge entries of the same type.
    recorder.setStorages({{1, "RO-1"}, {0, "REC-0"}, {4, "SD-2"}, {1, "RO-3"}});
    RecorderConfig config;
    config.productVersion = "2.0.0";
    login(config);
    client->requestStorageList();
    ASSERT_TRUE(pumpUntil([&] { return !window.storageLists.empty(); }));
    const StorageList& list = window.storageLists.back();
    ASSERT_EQ(list.entries.size(), 4u);
    const std::vector<std::pair<uint32_t, std::string>> expected = {{1, "RO-1"}, {0, "REC-0"}, {4, "SD-2"}, {1, "RO-3"}};
    for (size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(list.entries[n].storageType, expected[n].first) << n;
        EXPECT_STREQ(list.entries[n].storageId, expected[n].second.c_str()) << n;
    }
    // The storage is chosen by its id alone, and here it is neither the first entry nor the last.
    EXPECT_EQ(client->requestStorageChange("SD-2"), 0);
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_STORAGE_CHANGED));
    EXPECT_EQ(recorder.lastStorageChange(), "SD-2");
}
