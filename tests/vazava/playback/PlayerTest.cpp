#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/FaultDevice.h"
#include "support/PauseRecordingListener.h"
#include "support/RecordingWriter.h"
#include "support/StorageFixture.h"
#include "vazava/EventElement.h"
#include "vazava/RecordingTable.h"
#include "vazava/VazavaException.h"
#include "vazava/aio/IOException.h"
#include "vazava/playback/Player.h"

namespace {

const DateTime Base(2024, 5, 1, 8, 0, 0, 0);

// Records every batch (its media IDs) and every pause; refuses the batch numbered refuseAt, and can hold
// a batch until released.
class RecordingListener : public PauseRecordingListener {
public:
    bool onElements(const PlaybackMessage&, ElementBatch& batch) override {
        std::unique_lock<std::mutex> lock(_mutex);
        std::vector<uint64_t> ids;
        for (const TimelineElement& element : *batch.elements) {
            ids.push_back(element.mediaId());
        }
        batches.push_back(ids);
        _changed.notify_all();
        if (holdFirst && batches.size() == 1) {
            _changed.wait(lock, [this] { return !holdFirst; });
        }
        return static_cast<int>(batches.size()) != refuseAt;
    }

    bool waitForBatch() {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(30), [&] { return !batches.empty(); });
    }
    void release() {
        std::lock_guard<std::mutex> lock(_mutex);
        holdFirst = false;
        _changed.notify_all();
    }
    void reset() {
        std::lock_guard<std::mutex> lock(_mutex);
        batches.clear();
        reasons.clear();
    }

    std::vector<std::vector<uint64_t>> batches;
    int refuseAt = -1;
    bool holdFirst = false;
};

// Reads every delivered frame's payload through the batch's result set, as the playback client does.
class ReadingListener : public RecordingListener {
public:
    bool onElements(const PlaybackMessage& m, ElementBatch& batch) override {
        for (const TimelineElement& element : *batch.elements) {
            MediaElement media;
            const uint8_t* pieces[2] = {nullptr, nullptr};
            uint32_t lengths[2] = {0, 0};
            std::vector<uint8_t> bytes;
            if (batch.resultSet->readMedia(element, media, pieces, lengths)) {
                for (int i = 0; i < 2; ++i) {
                    if (pieces[i] != nullptr) {
                        bytes.insert(bytes.end(), pieces[i], pieces[i] + lengths[i]);
                    }
                }
            }
            std::lock_guard<std::mutex> lock(payloadMutex);
            payloads[element.mediaId()] = bytes;
        }
        return RecordingListener::onElements(m, batch);
    }

    std::mutex payloadMutex;
    std::map<uint64_t, std::vector<uint8_t>> payloads;
};

PlaybackMessage message(uint32_t kind, uint32_t direction = PlaybackMessage::Forward, int32_t speed = 1,
                        uint32_t mask = 1) {
    PlaybackMessage m;
    m.kind = kind;
    m.direction = direction;
    m.speed = speed;
    m.mask = BitMask32(mask);
    return m;
}

} // namespace

class PlayerTest : public StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        RecordingWriter writer(*storage);
        // Ten one-second groups of four frames, each its own stream, and an audio frame after each.
        for (uint32_t s = 0; s < 10; ++s) {
            Frame frame;
            frame.time = Base.addSeconds(s);
            frame.stream = 50 + s;
            for (uint16_t i = 0; i < 4; ++i) {
                frame.sequence = i;
                writer.write(frame);
            }
            Frame audio = frame;
            audio.type = 1;
            audio.length = 40;
            writer.write(audio);
        }
        storage->flushAll();
        for (const auto& [id, stored] : writer.stored()) {
            timelineOf[id] = stored.timeline;
        }
        for (const TimelineElement& element : storedTimeline(*storage)) {
            if (element.mediaType() == 0) {
                video.push_back(element.mediaId());
            }
        }
        section = storage->recordingTable().lastSectionID();
    }

    void TearDown() override { player.stop(); }

    void run(const PlaybackMessage& m) {
        const size_t before = listener.reasons.size();
        player.request(m);
        ASSERT_TRUE(listener.waitFor(before + 1));
    }

    std::vector<uint64_t> video;
    std::map<uint64_t, PagePosition> timelineOf;
    uint32_t section = 0;
    RecordingListener listener;
    Player player{"TestPlayer"};
};

TEST_F(PlayerTest, RequestsGiveTheirBatchesAndOnePauseReason) {
    player.start(&listener, false, false);
    player.enterPlayback(storage.get());
    const auto ids = [&](std::initializer_list<size_t> at) {
        std::vector<uint64_t> out;
        for (size_t i : at) {
            out.push_back(video[i]);
        }
        return out;
    };
    PlaybackMessage toTime = message(PlaybackMessage::JumpToTime);
    toTime.sectionID = section;
    toTime.interval = Interval(Base.addSeconds(3), Base.addSeconds(5));
    PlaybackMessage toMedia = message(PlaybackMessage::JumpToMediaID);
    toMedia.mediaID = video[14] + 1;
    toMedia.sectionID = section;

    PlaybackMessage toTimeBack = toTime;
    toTimeBack.direction = PlaybackMessage::Backward;
    PlaybackMessage toPosition = message(PlaybackMessage::JumpToPosition);
    toPosition.sectionID = section;
    toPosition.position = timelineOf.at(video[13]);
    PlaybackMessage atOrAfter = message(PlaybackMessage::JumpAtOrAfterMediaID);
    atOrAfter.mediaID = video[21];
    atOrAfter.sectionID = section;

    PlaybackMessage near = message(PlaybackMessage::JumpToNearPosition);
    near.sectionID = section;
    near.position = timelineOf.at(video[13]);
    near.interval = Interval(Base.addSeconds(3), Base.addSeconds(3));
    PlaybackMessage eventWithTime = message(PlaybackMessage::JumpToEventWithTime);
    eventWithTime.sectionID = section;
    eventWithTime.position = timelineOf.at(video[13]);

    struct Case {
        const char* name;
        PlaybackMessage request;
        std::vector<std::vector<uint64_t>> batches;
        int32_t reason;
    };
    const std::vector<Case> cases = {
        {"begin", message(PlaybackMessage::JumpToBegin), {ids({0})}, IPlayerListener::Finished},
        // The key frame a jump delivered alone starts its group again with the next frame.
        {"step", message(PlaybackMessage::Step), {ids({0, 1})}, IPlayerListener::Finished},
        {"to time", toTime, {ids({12})}, IPlayerListener::Finished},
        {"to media ID", toMedia, {ids({12, 13, 14})}, IPlayerListener::Finished},
        {"to current", message(PlaybackMessage::JumpToCurrent), {ids({12, 13, 14})}, IPlayerListener::Finished},
        // Backward, the last frame before the interval's end.
        {"to time back", toTimeBack, {ids({16, 17, 18, 19})}, IPlayerListener::Finished},
        {"to position", toPosition, {ids({12, 13})}, IPlayerListener::Finished},
        {"at or after media ID", atOrAfter, {ids({20, 21})}, IPlayerListener::Finished},
        {"near position", near, {ids({12})}, IPlayerListener::Finished},
        {"event with time", eventWithTime, {ids({12, 13})}, IPlayerListener::Finished},
        {"end", message(PlaybackMessage::JumpToEnd), {ids({36, 37, 38, 39})}, IPlayerListener::Finished},
        {"play at the end", message(PlaybackMessage::Play), {}, IPlayerListener::Finished},
        // A step back gives the whole group up to the frame.
        {"step back", message(PlaybackMessage::Step, PlaybackMessage::Backward), {ids({36, 37, 38, 39})},
         IPlayerListener::Finished},
        {"step back again", message(PlaybackMessage::Step, PlaybackMessage::Backward), {ids({36, 37, 38})},
         IPlayerListener::Finished},
        {"empty mask", message(PlaybackMessage::Play, PlaybackMessage::Forward, 1, 0), {}, IPlayerListener::NothingToDo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.reset();
        run(c.request);
        EXPECT_EQ(listener.batches, c.batches);
        EXPECT_EQ(listener.reasons, std::vector<int32_t>{c.reason});
    }

    // Forward play from the beginning gives every frame once.
    run(message(PlaybackMessage::JumpToBegin));
    listener.reset();
    run(message(PlaybackMessage::Play));
    std::vector<uint64_t> played;
    for (const auto& batch : listener.batches) {
        played.insert(played.end(), batch.begin(), batch.end());
    }
    EXPECT_EQ(played, video);
    EXPECT_EQ(listener.reasons, std::vector<int32_t>{IPlayerListener::Finished});

    // Fast forward at speed 4 gives every second's key frame, as a play or a fast-forward request;
    // backward at speed 16 every fourth.
    for (const uint32_t kind : {PlaybackMessage::Play, PlaybackMessage::FastForward}) {
        run(message(PlaybackMessage::JumpToBegin));
        listener.reset();
        run(message(kind, PlaybackMessage::Forward, 4));
        EXPECT_EQ(listener.batches.size(), 9u);
    }
    run(message(PlaybackMessage::JumpToEnd));
    listener.reset();
    run(message(PlaybackMessage::Play, PlaybackMessage::Backward, 16));
    EXPECT_EQ(listener.batches, (std::vector<std::vector<uint64_t>>{ids({24}), ids({8})}));
}

// Groups of sixteen frames played with frame skipping: up to 8x every eighth frame of a group goes out
// (the 8x bound belongs to the skipping play), above it only the key frames.
class SkippingPlayerTest : public StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        RecordingWriter writer(*storage);
        for (uint32_t s = 0; s < 10; ++s) {
            Frame frame;
            frame.time = Base.addSeconds(s);
            frame.stream = 70 + s;
            for (uint16_t i = 0; i < 16; ++i) {
                frame.sequence = i;
                writer.write(frame);
            }
        }
        storage->flushAll();
        for (const TimelineElement& element : storedTimeline(*storage)) {
            sequences[element.mediaId()] = element.sequence();
        }
    }
    void TearDown() override { player.stop(); }

    // The sequence numbers of the frames a play at the speed gives from the beginning (forward) or the
    // end (backward).
    std::vector<uint16_t> playedAt(int32_t speed, uint32_t direction = PlaybackMessage::Forward) {
        const size_t before = listener.reasons.size();
        const bool forward = direction == PlaybackMessage::Forward;
        player.request(message(forward ? PlaybackMessage::JumpToBegin : PlaybackMessage::JumpToEnd));
        EXPECT_TRUE(listener.waitFor(before + 1));
        listener.reset();
        player.request(message(PlaybackMessage::Play, direction, speed));
        EXPECT_TRUE(listener.waitFor(1));
        std::vector<uint16_t> played;
        for (const auto& batch : listener.batches) {
            for (uint64_t id : batch) {
                played.push_back(sequences.at(id));
            }
        }
        return played;
    }

    std::map<uint64_t, uint16_t> sequences;
    RecordingListener listener;
    Player player{"TestPlayer"};
};

TEST_F(SkippingPlayerTest, EightTimesGivesEveryEighthFrameAndNineTimesKeyFramesOnly) {
    player.start(&listener, false, true);
    player.enterPlayback(storage.get());
    // The key frame the jump gave alone goes out again with the next frame; then sequences 0 and 8.
    std::vector<uint16_t> eighths = {0, 1, 8};
    for (int group = 1; group < 10; ++group) {
        eighths.insert(eighths.end(), {0, 8});
    }
    EXPECT_EQ(playedAt(8), eighths);
    for (const uint32_t direction : {PlaybackMessage::Forward, PlaybackMessage::Backward}) {
        const std::vector<uint16_t> fast = playedAt(9, direction);
        EXPECT_GE(fast.size(), 2u) << direction;
        EXPECT_EQ(std::count(fast.begin(), fast.end(), 0), static_cast<std::ptrdiff_t>(fast.size())) << direction;
    }
    // Backward at 8x: the eighth frames too.
    const std::vector<uint16_t> back = playedAt(8, PlaybackMessage::Backward);
    EXPECT_GE(std::count(back.begin(), back.end(), 8), 9);
}

TEST_F(PlayerTest, ARefusedBatchPutsTheSetBackAndStops) {
    player.start(&listener, false, false);
    player.enterPlayback(storage.get());
    run(message(PlaybackMessage::JumpToBegin));
    listener.reset();
    listener.refuseAt = 3;
    run(message(PlaybackMessage::Play));
    EXPECT_EQ(listener.reasons, std::vector<int32_t>{IPlayerListener::Stopped});
    ASSERT_EQ(listener.batches.size(), 3u);
    // Playing on starts again with the refused frame.
    const std::vector<uint64_t> refused = listener.batches.back();
    listener.refuseAt = -1;
    listener.reset();
    run(message(PlaybackMessage::Step));
    ASSERT_EQ(listener.batches.size(), 1u);
    EXPECT_EQ(listener.batches[0].back(), refused.back());
}

TEST_F(PlayerTest, ANewRequestStopsTheRunningOneAsThePlayersOwnPause) {
    player.start(&listener, false, false);
    player.enterPlayback(storage.get());
    // Plays, and sends the request while the listener holds the first batch, which it lets go a little
    // later: a request that waits for the play to stop.
    const auto whilePlaying = [&](const PlaybackMessage& request) {
        listener.reset();
        listener.holdFirst = true;
        player.request(message(PlaybackMessage::Play));
        ASSERT_TRUE(listener.waitForBatch());
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            listener.release();
        });
        player.request(request);
        releaser.join();
    };
    run(message(PlaybackMessage::JumpToBegin));
    whilePlaying(message(PlaybackMessage::JumpToBegin));
    ASSERT_TRUE(listener.waitFor(2));
    EXPECT_EQ(listener.reasons, (std::vector<int32_t>{IPlayerListener::StoppedByPlayer, IPlayerListener::Finished}));

    // The caller's pause returns once the running request noticed it; its stop is the caller's.
    whilePlaying(message(PlaybackMessage::Pause));
    ASSERT_TRUE(listener.waitFor(1));
    EXPECT_EQ(listener.reasons, std::vector<int32_t>{IPlayerListener::Stopped});

    // A pause while idle returns at once.
    player.pause(true);
    // A jump to an event lands on the frame at its position, with its group.
    EventElement event;
    event.setChannel(BitMask32(1));
    event.setDateTime(Base.addSeconds(3));
    event.setTimelinePosition(timelineOf.at(video[14]));
    listener.reset();
    player.jumpToEvent(event);
    ASSERT_TRUE(listener.waitFor(1));
    EXPECT_EQ(listener.batches, (std::vector<std::vector<uint64_t>>{{video[12], video[13], video[14]}}));
    // A near-position jump without a section is finished at once, without a batch.
    listener.reset();
    player.jumpToNearPosition(0, PagePosition(), Base, PlaybackMessage::Forward, BitMask32(1));
    EXPECT_EQ(listener.reasons, std::vector<int32_t>{IPlayerListener::Finished});
    EXPECT_TRUE(listener.batches.empty());
}

TEST_F(PlayerTest, FailuresWhileARequestRunsGiveTheirReasonAndThePlayerGoesOn) {
    // Throws what the test names from the first batch of each request.
    struct ThrowingListener : RecordingListener {
        bool onElements(const PlaybackMessage& m, ElementBatch& batch) override {
            RecordingListener::onElements(m, batch);
            switch (failure) {
            case 0: throw VazavaException("Page", __FILE__, __LINE__, __func__, VazavaException::PageOverwritten);
            case 1: throw IOException("AIOContext", __FILE__, __LINE__, __func__, 3, 4096, 512);
            case 2: throw VazavaException("Page", __FILE__, __LINE__, __func__, 1);
            case 3: throw SystemException("File", __FILE__, __LINE__, __func__, 13);
            default: throw std::runtime_error("listener");
            }
        }
        int failure = 0;
    } throwing;
    player.start(&throwing, false, false);
    player.enterPlayback(storage.get());
    const std::vector<int32_t> expected = {IPlayerListener::Overwritten, IPlayerListener::ReadError,
                                           IPlayerListener::StorageError, IPlayerListener::StorageError,
                                           IPlayerListener::StorageError};
    for (int failure = 0; failure < 5; ++failure) {
        throwing.failure = failure;
        player.request(message(PlaybackMessage::JumpToBegin));
        ASSERT_TRUE(throwing.waitFor(static_cast<size_t>(failure) + 1));
    }
    EXPECT_EQ(throwing.reasons, expected);
    player.stop();
}

TEST_F(PlayerTest, StepBackWithLookAheadPutsThePreviousGroupInFront) {
    player.start(&listener, true, false);
    player.enterPlayback(storage.get());
    PlaybackMessage toMedia = message(PlaybackMessage::JumpToMediaID);
    toMedia.mediaID = video[9] + 1;
    toMedia.sectionID = section;
    run(toMedia);
    ASSERT_EQ(listener.batches, (std::vector<std::vector<uint64_t>>{{video[8], video[9]}}));
    const auto step = [&] {
        listener.reset();
        run(message(PlaybackMessage::Step, PlaybackMessage::Backward));
        EXPECT_EQ(listener.reasons, std::vector<int32_t>{IPlayerListener::Finished});
        return listener.batches;
    };
    // Back onto a key frame: the group before it comes first, in decoding order.
    EXPECT_EQ(step(), (std::vector<std::vector<uint64_t>>{{video[4], video[5], video[6], video[7], video[8]}}));
    // The set stayed on the key frame: the next step gives that previous group's last frame.
    EXPECT_EQ(step(), (std::vector<std::vector<uint64_t>>{{video[4], video[5], video[6], video[7]}}));
    // Inside a group the earlier frames are in the list already.
    EXPECT_EQ(step(), (std::vector<std::vector<uint64_t>>{{video[4], video[5], video[6]}}));
}

// Recordings of many small frames over several timeline and media pages.
class LongPlayerTest : public PlayerTest {
protected:
    void record(RecordingWriter& writer, uint32_t seconds, uint32_t from = 0) {
        for (uint32_t s = from; s < from + seconds; ++s) {
            Frame frame;
            frame.time = Base.addSeconds(1000 + s);
            frame.stream = 5000 + s;
            frame.length = 300;
            for (uint16_t i = 0; i < 10; ++i) {
                frame.sequence = i;
                ASSERT_NE(writer.write(frame).number(), 0u);
            }
        }
    }

    std::vector<uint64_t> playedIDs(RecordingListener& from) {
        std::vector<uint64_t> played;
        for (const auto& batch : from.batches) {
            played.insert(played.end(), batch.begin(), batch.end());
        }
        return played;
    }
};

TEST_F(LongPlayerTest, ARecordingOverwrittenUnderThePlayerEndsWithReasonFour) {
    storage = format(12, TestStorage::FixedSize);
    RecordingWriter writer(*storage);
    record(writer, 100);
    storage->flushAll();
    player.start(&listener, false, false);
    player.enterPlayback(storage.get());
    run(message(PlaybackMessage::JumpToBegin));
    listener.reset();
    listener.holdFirst = true;
    player.request(message(PlaybackMessage::Play));
    ASSERT_TRUE(listener.waitForBatch());
    // While the player holds its first batch, the recorder goes round the whole storage twice.
    const uint64_t rounds = storage->overwriteRound();
    record(writer, 600, 100);
    ASSERT_GT(storage->overwriteRound(), rounds + 2);
    storage->flushAll();
    listener.release();
    ASSERT_TRUE(listener.waitFor(1));
    EXPECT_EQ(listener.reasons, std::vector<int32_t>{IPlayerListener::Overwritten});
}

TEST_F(LongPlayerTest, AReadErrorEndsTheRequestWithReasonFiveAndTheNextOneRuns) {
    storage = format();
    RecordingWriter writer(*storage);
    record(writer, 120);
    storage->flushAll();
    reopen(false, {});
    std::vector<uint64_t> all;
    for (const TimelineElement& element : storedTimeline(*storage)) {
        all.push_back(element.mediaId());
    }
    // The media page of a frame in the middle cannot be read.
    const uint64_t broken = all[600];
    const uint32_t page = writer.stored().at(broken).media.number();
    ASSERT_NE(page, writer.stored().at(all.front()).media.number());
    const uint64_t start = storage->superBlock()->pageOffset(page);
    ReadingListener reading;
    player.start(&reading, false, false);
    player.enterPlayback(storage.get());
    {
        FaultDevice device;
        device.failReadsIn(start, start + PageSize);
        player.request(message(PlaybackMessage::JumpToBegin));
        ASSERT_TRUE(reading.waitFor(1));
        player.request(message(PlaybackMessage::Play));
        ASSERT_TRUE(reading.waitFor(2));
    }
    EXPECT_EQ(reading.reasons, (std::vector<int32_t>{IPlayerListener::Finished, IPlayerListener::ReadError}));
    // Every payload before the broken page came whole.
    const std::vector<uint64_t> played = playedIDs(reading);
    ASSERT_FALSE(played.empty());
    EXPECT_LT(played.back(), all.back());
    for (uint64_t id : played) {
        if (writer.stored().at(id).media.number() != page) {
            EXPECT_EQ(reading.payloads.at(id), writer.stored().at(id).payload) << id;
        }
    }
    // The thread goes on: playing on after the device healed reaches the end.
    reading.reset();
    player.request(message(PlaybackMessage::Play));
    ASSERT_TRUE(reading.waitFor(1));
    EXPECT_EQ(reading.reasons, std::vector<int32_t>{IPlayerListener::Finished});
    EXPECT_EQ(playedIDs(reading).back(), all.back());
}

TEST_F(LongPlayerTest, FramesTheRecorderAppendsWhileThePlayerPlaysAreDeliveredInOrder) {
    storage = format();
    RecordingWriter writer(*storage);
    record(writer, 20);
    ReadingListener reading;
    reading.holdFirst = true;
    player.start(&reading, false, false);
    player.enterPlayback(storage.get());
    player.request(message(PlaybackMessage::JumpToBegin));
    ASSERT_TRUE(reading.waitForBatch());
    reading.release();
    ASSERT_TRUE(reading.waitFor(1));
    reading.reset();
    reading.holdFirst = true;
    player.request(message(PlaybackMessage::Play));
    ASSERT_TRUE(reading.waitForBatch());
    // The live pages grow and the timeline moves on to new pages while the player holds a batch.
    record(writer, 130, 20);
    reading.release();
    ASSERT_TRUE(reading.waitFor(1));
    EXPECT_EQ(reading.reasons, std::vector<int32_t>{IPlayerListener::Finished});
    std::vector<uint64_t> expected;
    for (const auto& [id, stored] : writer.stored()) {
        expected.push_back(id);
    }
    EXPECT_EQ(playedIDs(reading), expected);
    for (uint64_t id : playedIDs(reading)) {
        EXPECT_EQ(reading.payloads.at(id), writer.stored().at(id).payload) << id;
    }
}
