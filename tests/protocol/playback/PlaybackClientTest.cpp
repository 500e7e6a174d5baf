// The playback client base over a transport that only records what it is asked to send: the request
// debounce on an injected clock, the routing of frames into the queues, the sample rates, stop reasons,
// backup mode and a frame that waits in a full queue while the user-interface thread stops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoggingClient.h"
#include "PlaybackFixtures.h"
#include "basekit/BitMask32.h"
#include "codec/MediaFrame.h"
#include "codec/TextInFrame.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/playback/EventListRequest.h"
#include "protocol/playback/PlaybackClient.h"
#include "protocol/playback/PlaybackRequest.h"
#include "support/TestTickClocks.h"
#include "support/recorder/LiveRecorder.h"

namespace {
using namespace std::chrono_literals;

MediaFrame frameOf(uint16_t type, int32_t camera, uint64_t mediaId, const std::vector<uint8_t>& data,
                   uint32_t extensionLength = 0) {
    MediaFrame frame;
    frame.setMediaType(type);
    frame.setChannelMask(BitMask32(camera >= 0 && camera < 32 ? 1u << camera : 0));
    frame.setMediaID(mediaId);
    frame.setDateTime(DateTime(2024, 3, 5, 10, 0, static_cast<int32_t>(mediaId % 60), 0));
    frame.setPayloadLength(static_cast<uint32_t>(data.size()) - extensionLength);
    frame.setExtensionLength(extensionLength);
    frame.setData(data.data());
    return frame;
}

PlayRequest playRequest(uint32_t playType, uint32_t direction = 1, uint32_t argument = 1,
                        uint32_t streams = 3) {
    return PlayRequest(playType,
                       Interval(DateTime(2024, 3, 5, 10, 0, 0, 0), DateTime(2024, 3, 5, 11, 0, 0, 0)),
                       BitMask32(0xF), direction, argument, streams);
}

class PlaybackClientBase : public ::testing::Test {
protected:
    void SetUp() override {
        client.start(0, &listener);
        client.sessionOpened(1007);
        client.storageKnown();
    }

    // Moves the machine to PLAYING with the request.
    void startPlaying(const PlayRequest& request = playRequest(PlayRequest::PLAY)) {
        client.play(PlaybackRequest::ofPlay(request));
        const std::vector<uint8_t> data(8, 0);
        client.frameReceived(frameOf(DataMedia, 31, 1, data), false, MediaPosition(1, 1, 0));
        client.clearSent();
        listener.clear();
    }

    ManualTickClock clock{100000};
    RecordingListener listener;
    LoggingClient client;
};
} // namespace

TEST_F(PlaybackClientBase, StartOpensTheTransportWithOneMebibyte) {
    EXPECT_EQ(client.sent().front(), "open 1048576");
}

// Repeats of the same non-play request within 500 ms of the tick clock are dropped.
TEST_F(PlaybackClientBase, RepeatedRequestsWithinHalfASecondAreDropped) {
    const struct {
        uint32_t playType;
        uint32_t gapMs;
        bool differentInterval;
        bool passes;
    } cases[] = {{PlayRequest::STEP, 300, false, false}, {PlayRequest::STEP, 600, false, true},
                 {PlayRequest::PLAY, 10, false, true},   {PlayRequest::STEP, 100, true, false},
                 {PlayRequest::JUMP, 499, false, false}, {PlayRequest::JUMP, 500, false, true}};
    for (const auto& test : cases) {
        LoggingClient fresh;
        fresh.start(0, nullptr);
        fresh.sessionOpened(1);
        fresh.storageKnown();
        PlayRequest first = playRequest(test.playType);
        fresh.requestPlay(first);
        clock.advance(test.gapMs);
        PlayRequest second = first;
        if (test.differentInterval) {
            second.interval = Interval(DateTime(2024, 3, 7, 0, 0, 0, 0), DateTime(2024, 3, 7, 1, 0, 0, 0));
        }
        fresh.clearSent();
        fresh.requestPlay(second);
        // A request that goes through while the first waits for its reply stops the first.
        EXPECT_EQ(fresh.sent().size(), test.passes ? 1u : 0u) << test.playType << " after " << test.gapMs;
    }
}

TEST_F(PlaybackClientBase, AStepWithAnotherDirectionIsNotARepeat) {
    client.requestPlay(playRequest(PlayRequest::STEP, 1));
    client.clearSent();
    client.requestPlay(playRequest(PlayRequest::STEP, 2));
    EXPECT_EQ(client.sent(), (std::vector<std::string>{"pause 0"}));
}

// Video and audio of cameras 0 to 15 go to their queues; the rest is not queued but still moves the
// position, the time and the channel.
TEST_F(PlaybackClientBase, FramesReachTheListenerByChannelAndKind) {
    startPlaying(playRequest(PlayRequest::PLAY, PlayRequest::BACKWARD, 4));
    const std::vector<uint8_t> data(10, 0x33);
    client.frameReceived(frameOf(VideoMedia, 3, 11, data), true, MediaPosition(1, 11, 3));
    client.frameReceived(frameOf(AudioMedia, 15, 12, data), false, MediaPosition(1, 12, 15));
    ASSERT_TRUE(listener.waitFor(ListenerCall::VIDEO, 1));
    ASSERT_TRUE(listener.waitFor(ListenerCall::AUDIO, 1));
    const ListenerCall video = listener.callsOf(ListenerCall::VIDEO)[0];
    EXPECT_EQ(video.handle, 1007);
    EXPECT_EQ(video.mediaId, 11u);
    EXPECT_TRUE(video.flag);
    EXPECT_EQ(video.speed, -4);
    EXPECT_EQ(video.payload, data);

    client.frameReceived(frameOf(VideoMedia, 20, 13, data), false, MediaPosition(1, 13, 20));
    EXPECT_EQ(client.channel(), 20);
    EXPECT_EQ(client.position(), MediaPosition(1, 13, 20));
    client.frameReceived(frameOf(DataMedia, 2, 14, data), false, MediaPosition(1, 14, 2));
    EXPECT_EQ(client.channel(), 2);
    EXPECT_EQ(client.mediaId(), 14u);
    EXPECT_EQ(client.time(), DateTime(2024, 3, 5, 10, 0, 14, 0));
    // A frame without a single camera moves nothing.
    client.frameReceived(frameOf(VideoMedia, -1, 15, data), false, MediaPosition(1, 15, 0));
    EXPECT_EQ(client.mediaId(), 14u);
    // Data frames go through the misc queue in every mode: the two above. Every frame of a camera told its
    // time.
    ASSERT_TRUE(listener.waitFor(ListenerCall::DATA, 2));
    ASSERT_TRUE(listener.waitFor(ListenerCall::TIME_CHANGED, 4));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(listener.count(ListenerCall::VIDEO), 1u);
    EXPECT_EQ(listener.count(ListenerCall::DATA), 2u);
    EXPECT_EQ(listener.count(ListenerCall::TIME_CHANGED), 4u);
}

TEST_F(PlaybackClientBase, AudioSampleRateFollowsTheChipAndTheCameraCount) {
    const struct {
        const char* chip;
        uint8_t cameras;
        uint32_t rate;
    } cases[] = {{"353a", 2, 32000}, {"353a", 4, 16000}, {"3531", 2, 32000},
                 {"353d", 8, 16000}, {"816x", 2, 16000}, {"3511", 2, 8000},
                 {"I320", 4, 8000},  {"zzzz", 2, 8000},  {nullptr, 2, 8000}};
    startPlaying();
    uint64_t id = 100;
    for (const auto& test : cases) {
        RemoteSystemInfo info;
        info.setCounts(test.cameras, 0, 0, 0, 0);
        client.systemInfoReceived(1007, info);
        std::vector<uint8_t> data(16, 0);
        uint32_t extension = 0;
        if (test.chip) {
            const std::vector<uint8_t> codes = liverecorder::codecExtension("Dizv", test.chip, "G711");
            data.insert(data.end(), codes.begin(), codes.end());
            extension = static_cast<uint32_t>(codes.size());
        }
        listener.clear();
        client.frameReceived(frameOf(AudioMedia, 0, ++id, data, extension), false, MediaPosition(1, 2, 0));
        ASSERT_TRUE(listener.waitFor(ListenerCall::AUDIO, 1));
        EXPECT_EQ(listener.callsOf(ListenerCall::AUDIO)[0].value, test.rate)
            << (test.chip ? test.chip : "none") << " with " << int(test.cameras);
    }
}

TEST_F(PlaybackClientBase, EndOfDataReachesTheListenerAsEndOfRequest) {
    startPlaying();
    client.stopped(3);
    ASSERT_TRUE(listener.waitFor(ListenerCall::STOPPED, 1));
    EXPECT_EQ(listener.callsOf(ListenerCall::STOPPED)[0].value, 10u);
    client.stop();
    ASSERT_TRUE(listener.waitFor(ListenerCall::STOPPED, 2));
    EXPECT_EQ(listener.callsOf(ListenerCall::STOPPED)[1].value, 1u);
}

// Pausing while playing sends the current position; the recorder's stop then reaches the listener.
TEST_F(PlaybackClientBase, PauseSendsTheCurrentPositionAndStopReasonOnePassesOn) {
    startPlaying();
    const std::vector<uint8_t> data(4, 0);
    client.frameReceived(frameOf(VideoMedia, 1, 42, data), false, MediaPosition(1, 42, 1));
    client.stop();
    EXPECT_EQ(client.sent().back(), "pause 42");
    EXPECT_STREQ(client.stateMachine().current().name(), "WAITING_FOR_STOP");
    client.stopped(1);
    EXPECT_STREQ(client.stateMachine().current().name(), "STOPPED");
    ASSERT_TRUE(listener.waitFor(ListenerCall::STOPPED, 1));
    EXPECT_EQ(listener.callsOf(ListenerCall::STOPPED)[0].value, 1u);
}

TEST_F(PlaybackClientBase, PlayWhilePlayingStopsFirstAndSendsAfterTheStop) {
    startPlaying();
    client.requestPlay(playRequest(PlayRequest::PLAY, 1, 2));
    EXPECT_EQ(client.sent(), (std::vector<std::string>{"pause 1"}));
    client.stopped(1);
    EXPECT_EQ(client.sent().back(), "play 1");
    EXPECT_STREQ(client.stateMachine().current().name(), "WAITING_FOR_REPLY");
}

// A channel change while stopped plays on from the position when the current channel stays, else from
// the current time.
TEST_F(PlaybackClientBase, ChannelChangeWhileStoppedResumes) {
    startPlaying();
    const std::vector<uint8_t> data(4, 0);
    client.frameReceived(frameOf(VideoMedia, 2, 9, data), false, MediaPosition(1, 9, 2));
    client.stopped(3);
    client.changeChannels(BitMask32(0x4));
    EXPECT_EQ(client.sent().back(), "jumpToPosition 9 0");
    client.stopped(3);
    client.changeChannels(BitMask32(0x1));
    EXPECT_EQ(client.sent().back(), "jumpToNear 9 1 1");
    ASSERT_TRUE(listener.waitFor(ListenerCall::AUDIO_STOPPED, 0));
}

TEST_F(PlaybackClientBase, ChannelChangeWithoutAKnownPositionJumpsNearTheTime) {
    startPlaying();
    const std::vector<uint8_t> data(4, 0);
    client.frameReceived(frameOf(VideoMedia, 2, 9, data), false, MediaPosition(0, 0, 0));
    client.stopped(3);
    client.changeChannels(BitMask32(0x4));
    EXPECT_EQ(client.sent().back(), "jumpToNear 9 1 4");
}

TEST_F(PlaybackClientBase, FramesStillQueuedAfterAStopNeverReachTheListener) {
    startPlaying();
    listener.holdVideo(true);
    const std::vector<uint8_t> data(4, 0);
    client.frameReceived(frameOf(VideoMedia, 0, 1, data), false, MediaPosition(1, 1, 0));
    ASSERT_TRUE(pumpUntil([&] { return listener.heldCalls() == 1; }));
    client.frameReceived(frameOf(VideoMedia, 0, 2, data), false, MediaPosition(1, 2, 0));
    client.stop();
    listener.holdVideo(false);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(mediaIds(listener.callsOf(ListenerCall::VIDEO)), (std::vector<uint64_t>{1}));
}

// The network thread waits in a full video queue while the display is slow; the user-interface thread's
// stop gets into the machine at once, and the pause goes out while the frame still waits.
TEST_F(PlaybackClientBase, AStopIsNotHeldUpByAFrameWaitingInAFullQueue) {
    startPlaying();
    listener.holdVideo(true);
    const std::vector<uint8_t> data(4, 0);
    std::atomic<int> delivered{0};
    std::thread network([&] {
        for (uint64_t id = 1; id <= 3; ++id) {
            client.frameReceived(frameOf(VideoMedia, 0, id, data), false,
                                 MediaPosition(1, static_cast<uint32_t>(id), 0));
            ++delivered;
        }
    });
    // Frame 1 is in the listener, frame 2 fills the queue, frame 3 waits for room.
    ASSERT_TRUE(pumpUntil([&] { return listener.heldCalls() == 1 && delivered == 2; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(delivered, 2);
    const auto before = std::chrono::steady_clock::now();
    client.stop();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_LT(took, 400ms); // well inside one 500 ms wait for the mutex
    EXPECT_EQ(client.sent().back(), "pause 3");
    EXPECT_STREQ(client.stateMachine().current().name(), "WAITING_FOR_STOP");
    EXPECT_EQ(delivered, 2);
    listener.holdVideo(false);
    network.join();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(mediaIds(listener.callsOf(ListenerCall::VIDEO)), (std::vector<uint64_t>{1}));
}

// In backup mode every frame, of any kind and channel, goes through the misc queue in order; when the
// backup gives the listener back, frames go to the control again by channel.
TEST_F(PlaybackClientBase, BackupModeKeepsOneOrderedQueueUntilTheListenerIsHandedBack) {
    RecordingListener agent;
    client.setListener(&agent);
    client.setBackupMode(true);
    startPlaying();
    ASSERT_TRUE(agent.waitFor(ListenerCall::DATA, 1));
    agent.clear();
    const std::vector<uint8_t> data(4, 0);
    const uint16_t kinds[] = {VideoMedia, AudioMedia, DataMedia, VideoMedia, AudioMedia, DataMedia};
    for (uint64_t id = 1; id <= 30; ++id) {
        const int32_t camera = static_cast<int32_t>(id % 3 == 0 ? 20 : id % 16);
        client.frameReceived(frameOf(kinds[id % 6], camera, id, data), true, MediaPosition(1, 1, 0));
    }
    TextInFrame line;
    line.setText("SALE");
    client.queueTextIn(1007, line);
    client.stopped(3);
    ASSERT_TRUE(agent.waitFor(ListenerCall::STOPPED, 1));
    std::vector<ListenerCall> frames;
    std::thread::id thread;
    for (const ListenerCall& call : agent.calls()) {
        if (call.kind == ListenerCall::VIDEO || call.kind == ListenerCall::AUDIO ||
            call.kind == ListenerCall::DATA || call.kind == ListenerCall::TEXT_IN ||
            call.kind == ListenerCall::STOPPED) {
            if (frames.empty()) {
                thread = call.thread;
            }
            EXPECT_EQ(call.thread, thread);
            frames.push_back(call);
        }
    }
    ASSERT_EQ(frames.size(), 32u);
    for (uint64_t id = 1; id <= 30; ++id) {
        EXPECT_EQ(frames[id - 1].mediaId, id);
    }
    EXPECT_EQ(frames[30].kind, ListenerCall::TEXT_IN);
    EXPECT_EQ(frames[31].kind, ListenerCall::STOPPED);
    EXPECT_EQ(listener.count(ListenerCall::VIDEO), 0u);

    client.setListener(&listener);
    EXPECT_FALSE(client.backupMode());
    startPlaying();
    client.frameReceived(frameOf(DataMedia, 1, 40, data), true, MediaPosition(1, 40, 1));
    client.frameReceived(frameOf(VideoMedia, 1, 41, data), true, MediaPosition(1, 41, 1));
    ASSERT_TRUE(listener.waitFor(ListenerCall::VIDEO, 1));
    ASSERT_TRUE(listener.waitFor(ListenerCall::DATA, 1));
    EXPECT_EQ(agent.count(ListenerCall::VIDEO), 10u);
}

// With no session left the dispatchers pause and the queues empty; another session still connected
// keeps them running.
TEST_F(PlaybackClientBase, DispatchersPauseOnlyWhenNoSessionIsLeft) {
    client.connected = true;
    client.sessionClosed(1007, 102);
    client.notifyStopped(1);
    EXPECT_TRUE(listener.waitFor(ListenerCall::STOPPED, 1));

    client.connected = false;
    client.sessionClosed(1007, 102);
    EXPECT_STREQ(client.stateMachine().current().name(), "DISCONNECTED");
    // A take under way when the pause came may still hand on one record; the next one waits.
    client.notifyStopped(1);
    client.notifyStopped(1);
    EXPECT_FALSE(listener.waitFor(ListenerCall::STOPPED, 3, 100ms));
    client.sessionOpened(1008);
    EXPECT_TRUE(listener.waitFor(ListenerCall::STOPPED, 3));
    EXPECT_STREQ(client.stateMachine().current().name(), "STORAGE_UNKNOWN");
}

TEST_F(PlaybackClientBase, AMediaRecordLargerThanAQueueIsDroppedWithoutBlocking) {
    startPlaying();
    const std::vector<uint8_t> data(PlaybackClient::kQueueCapacity, 0);
    client.frameReceived(frameOf(VideoMedia, 0, 1, data), false, MediaPosition(1, 1, 0));
    EXPECT_EQ(client.mediaId(), 1u);
    const std::vector<uint8_t> small(4, 0);
    client.frameReceived(frameOf(VideoMedia, 0, 2, small), false, MediaPosition(1, 2, 0));
    ASSERT_TRUE(listener.waitFor(ListenerCall::VIDEO, 1));
    EXPECT_EQ(mediaIds(listener.callsOf(ListenerCall::VIDEO)), (std::vector<uint64_t>{2}));
}
