/*
 * Feeds a Recorder with media elements at chosen stream times and checks whether it stores, queues
 * or drops them. After start has given it a storage, acceptMedia makes that choice from the mode,
 * the pre-event window, the audio filter and the full state; a media ID of 0 shows that an element
 * was not written. The platform tick count is replaced by a member the tests advance by hand, so
 * idle time needs no waiting. Pending elements must be cleared before the storage they belong to
 * is replaced.
 */
#include "vazava/Recorder.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sys/TickClock.h"
#include "support/RecordingWriter.h"
#include "support/StorageFixture.h"
#include "vazava/Storage.h"

namespace {

class RecorderTest : public StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        // The lambda reads the fixture's own tick member, so TearDown has to remove it before the
        // fixture is destroyed.
        platform::sys::setTickSource([this] { return tick; });
    }
    void TearDown() override {
        recorder.clearPending();
        platform::sys::setTickSource(nullptr);
    }

    // A frame at a millisecond of the stream (90 kHz clock); every video frame starts its own group.
    MediaElement media(uint16_t type, uint64_t milliseconds, uint32_t mask = 1) {
        payloads.emplace_back(200, static_cast<uint8_t>(milliseconds));
        MediaElement element;
        element.setMediaType(type);
        element.setSequence(0);
        element.setStreamID(1);
        element.setChannelMask(BitMask32(mask));
        element.setSecondaryMask(BitMask32(mask));
        element.setDateTime(DateTime(2024, 8, 1, 12, 0, 0, 0).addSeconds(static_cast<int64_t>(milliseconds / 1000)));
        element.setClockRate(90000);
        element.setTimeStamp(milliseconds * 90);
        element.setPayloadLength(200);
        element.setPayload(payloads.back().data());
        return element;
    }

    size_t timelineSize() { return storedTimeline(*storage).size(); }

    Recorder recorder;
    uint32_t tick = 100000;
    // Holds the payload memory for the life of the fixture, as setPayload is given a bare pointer.
    // A list leaves earlier buffers in place when more are added.
    std::list<std::vector<uint8_t>> payloads;
};

} // namespace

TEST_F(RecorderTest, CapacityZeroStoresEveryElementWithItsTimelineElement) {
    recorder.start(storage.get(), 0, true);
    for (uint64_t ms = 0; ms < 5; ++ms) {
        MediaElement video = media(0, ms * 100);
        EXPECT_TRUE(recorder.acceptMedia(video, Recorder::Record, 0, true));
        // With no queue the element is written during the call itself, so its ID is there on
        // return.
        EXPECT_NE(video.mediaID(), 0u);
    }
    storage->flushAll();
    EXPECT_EQ(timelineSize(), 5u);
    // The time of the last element in milliseconds: a time stamp of 36000 at 90000 ticks a second
    // gives 400.
    EXPECT_EQ(recorder.currentTime(), 400u);
}

TEST_F(RecorderTest, MaskFilterTakesAudioUpTo1099MillisecondsFromVideo) {
    struct Case {
        uint64_t after;
        uint32_t mask;
        bool stored;
    };
    // The filter asks for a recent video element on a shared channel. With video on mask 1, audio
    // at 1099 ms passes and at 1100 ms does not; mask 2 fails even at distance 0, and mask 3
    // passes because it shares bit 1.
    for (const Case& test : std::vector<Case>{{1099, 1, true}, {1100, 1, false}, {0, 2, false}, {500, 3, true}}) {
        recorder.clearPending(); // the recorder lets go of the storage before it goes
        storage = format();
        recorder.start(storage.get(), 0, true);
        MediaElement video = media(0, 10000);
        recorder.acceptMedia(video, Recorder::Record, 0, true);
        MediaElement audio = media(1, 10000 + test.after, test.mask);
        // The result is true for refused audio as well: false means that the storage is full, not
        // that the filter dropped the element.
        EXPECT_TRUE(recorder.acceptMedia(audio, Recorder::Record, 0, true));
        storage->flushAll();
        EXPECT_EQ(timelineSize(), test.stored ? 2u : 1u) << test.after << " " << test.mask;
    }
    // Without the filter every audio element is taken.
    recorder.clearPending();
    storage = format();
    recorder.start(storage.get(), 0, false);
    MediaElement audio = media(1, 50000);
    recorder.acceptMedia(audio, Recorder::Record, 0, true);
    storage->flushAll();
    EXPECT_EQ(timelineSize(), 1u);
}

TEST_F(RecorderTest, PreEventElementsWithoutAWindowOrQueueAreDropped) {
    recorder.start(storage.get(), 0, true);
    MediaElement early = media(0, 0);
    EXPECT_TRUE(recorder.acceptMedia(early, Recorder::PreEvent, 0, true));
    EXPECT_EQ(early.mediaID(), 0u);
    // A window with a queue of no room: the element is dropped, nothing is popped.
    recorder.setPreEventSeconds(5);
    MediaElement queued = media(0, 100);
    EXPECT_TRUE(recorder.acceptMedia(queued, Recorder::PreEvent, 0, true));
    EXPECT_EQ(queued.mediaID(), 0u);
    // No media ID was handed out, so neither element used up a number on its way to being dropped.
    EXPECT_EQ(storage->lastMediaID(), 0u);
}

TEST_F(RecorderTest, PreEventWindowKeepsWhatTheTriggerReaches) {
    recorder.start(storage.get(), 32, true);
    recorder.setPreEventSeconds(2);
    // Pre-event frames at 0 .. 5 s; the event arrives and the frame at 6 s triggers it.
    std::vector<MediaElement> early;
    for (uint64_t s = 0; s < 6; ++s) {
        early.push_back(media(0, s * 1000));
        recorder.acceptMedia(early.back(), Recorder::PreEvent, 0, true);
        // Queued frames are already written to pre-event pages and have their IDs. What is still
        // open is whether the timeline will refer to them.
        EXPECT_NE(early.back().mediaID(), 0u);
    }
    // The frame at 5 s moves the start of the two-second window to 3 s, inclusive, which leaves
    // the frames at 3, 4 and 5 s.
    EXPECT_EQ(recorder.queuedCount(), 3u);
    EventElement event;
    event.setType(2);
    event.setChannel(BitMask32(1));
    ASSERT_TRUE(recorder.acceptEvent(event, 7));
    MediaElement trigger = media(0, 6000);
    // The number 7 ties this frame to the event accepted above. The window is measured back from
    // the trigger at 6 s, so the frame at 3 s falls out and those at 4 and 5 s are recorded.
    recorder.acceptMedia(trigger, Recorder::RecordAndTrigger, 7, true);
    EXPECT_EQ(recorder.queuedCount(), 0u);
    recorder.stop();
    // The kept frames' page was committed with the timeline that refers to them.
    EXPECT_TRUE(storage->superBlock()->hasTrack(PageType::PreEvent));
    // Frames at 4 and 5 s lie in the window, and the trigger frame: three timeline elements and one event.
    const std::vector<TimelineElement> timeline = storedTimeline(*storage);
    ASSERT_EQ(timeline.size(), 3u);
    EXPECT_EQ(timeline[0].mediaId(), early[4].mediaID());
    EXPECT_EQ(timeline[2].mediaId(), trigger.mediaID());
    std::map<Date, uint64_t> calendar;
    storage->eventCalendar(calendar);
    ASSERT_EQ(calendar.size(), 1u);
    // The event is entered under the trigger frame, not under the earliest frame kept for it.
    EXPECT_EQ(calendar.begin()->second, trigger.mediaID());
}

TEST_F(RecorderTest, FullStorageRefusesUntilPagesAreFree) {
    storage = format(3, TestStorage::FixedSize);
    recorder.start(storage.get(), 0, true);
    bool refused = false;
    // The bound ends the loop if the storage never reports full; with three pages and 20000 bytes
    // a frame the refusal comes long before.
    for (uint64_t ms = 0; ms < 2000 && !refused; ++ms) {
        MediaElement video = media(0, ms * 40);
        video.setPayloadLength(20000);
        payloads.back().resize(20000);
        // Set again after the resize, which may move the buffer and leave the pointer from media()
        // dangling.
        video.setPayload(payloads.back().data());
        refused = !recorder.acceptMedia(video, Recorder::Record, 0, true);
    }
    ASSERT_TRUE(refused);
    EXPECT_TRUE(recorder.isFull());
    MediaElement next = media(0, 100000);
    EXPECT_FALSE(recorder.acceptMedia(next, Recorder::Record, 0, true));
    storage->overwriteOldest();
    // The recorder remembers that it was full. Freeing pages in the storage does not change that
    // until it is told to look again.
    recorder.refreshFull();
    EXPECT_FALSE(recorder.isFull());
    recorder.setOverwriteMode(true);
    EXPECT_TRUE(recorder.acceptMedia(next, Recorder::Record, 0, true));
}

TEST_F(RecorderTest, ClockRateZeroTakesTheTickCount) {
    recorder.start(storage.get(), 0, true);
    MediaElement video = media(0, 5000);
    // With a rate of 0 the time stamp cannot be converted to milliseconds, so the tick count
    // stands in for the stream time.
    video.setClockRate(0);
    recorder.acceptMedia(video, Recorder::Record, 0, true);
    EXPECT_EQ(recorder.currentTime(), tick);
}

TEST_F(RecorderTest, ConversionsReadThePayload) {
    MediaElement text = media(3, 0);
    const char line[] = "TOTAL 12.50";
    text.setPayload(reinterpret_cast<const uint8_t*>(line));
    // The length includes the terminating zero: 11 characters and one more make 12.
    text.setPayloadLength(sizeof(line));
    text.setWord32(1);
    const TextInElement converted = Recorder::toTextIn(text);
    EXPECT_STREQ(converted.text(), "TOTAL 12.50");
    EXPECT_TRUE(converted.hasFlag(1));
    EXPECT_FALSE(converted.hasFlag(0));

    std::vector<uint8_t> bytes(96, 0);
    bytes[0] = 7;                                                        // section ID
    bytes[4] = 9;                                                        // vehicle state
    bytes[5] = 0xFE, bytes[6] = 3, bytes[7] = 4;                         // G-sensor
    bytes[8] = 0x78, bytes[9] = 0x56, bytes[10] = 0x34, bytes[11] = 0x12; // data word
    // Copies the 9 characters without a terminator; the zeros the vector was filled with end the
    // text.
    std::memcpy(bytes.data() + 12, "GPS 37.5N", 9);
    MediaElement data = media(4, 0);
    data.setPayload(bytes.data());
    data.setPayloadLength(96);
    const DataElement record = Recorder::toData(data);
    EXPECT_EQ(record.sectionID(), 7u);
    EXPECT_EQ(record.dataWord(), 0x12345678u);
    EXPECT_EQ(record.vehicleState(), 9);
    // The G-sensor bytes are signed, so 0xFE reads as -2. The data word above is little-endian: 78
    // 56 34 12 gives 0x12345678.
    EXPECT_EQ(record.gSensor()[0], -2);
    EXPECT_EQ(record.gSensor()[2], 4);
    EXPECT_STREQ(record.text(), "GPS 37.5N");
}

TEST_F(RecorderTest, IdleMarkerAfterTwoSecondsAnnouncesSpace) {
    recorder.start(storage.get(), 0, true);
    MediaElement video = media(0, 0);
    recorder.acceptMedia(video, Recorder::Record, 0, true);
    MediaElement marker = media(5, 0);
    tick += 1000;
    recorder.acceptMedia(marker, Recorder::Record, 0, false);
    EXPECT_FALSE(recorder.isIdle());
    // Now 3001 ticks after the video and 2001 after the first marker, past two seconds by either
    // count. The first marker came after 1000, which is too early.
    tick += 2001;
    recorder.acceptMedia(marker, Recorder::Record, 0, false);
    EXPECT_TRUE(recorder.isIdle());
}

TEST_F(RecorderTest, RecordNowStoresAtOnceUnlessTheFilterRefuses) {
    recorder.start(storage.get(), 4, true);
    PagePosition position;
    MediaElement audio = media(1, 1000);
    recorder.recordNow(position, audio, true);
    // The filter has seen no video yet, so the audio is refused and the position keeps the number
    // 0.
    EXPECT_EQ(position.number(), 0u);
    MediaElement video = media(0, 1000);
    // The recorder has a queue of 4 here, yet the position is known on return: recordNow does not
    // wait for the queue.
    recorder.recordNow(position, video, true);
    EXPECT_NE(position.number(), 0u);
    MediaElement after = media(1, 1500);
    recorder.recordNow(position, after, true);
    EXPECT_NE(position.number(), 0u);
}
