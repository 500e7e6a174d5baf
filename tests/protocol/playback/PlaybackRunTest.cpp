// Whole playback runs against the playback recorder on loopback: play, pause, step, jump and stop with
// their frames in order, the played video decoding with FFmpeg, a backup through one ordered queue, and a
// stop while the network thread waits in a full queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "RemotePlaybackFixture.h"
#include "basekit/BitMask32.h"
#include "basekit/Interval.h"
#include "protocol/playback/EventListRequest.h"
#include "protocol/playback/PlaybackRequest.h"
#include "support/TempDir.h"
#include "support/TestTickClocks.h"
#include "support/recorder/TestStreams.h"

namespace {
using namespace std::chrono_literals;
using playbackrecording::StoredFrame;

const Interval kSection1{DateTime(2024, 3, 5, 10, 0, 0, 0), DateTime(2024, 3, 5, 10, 0, 5, 0)};

PlayRequest playOf(uint32_t playType, uint32_t channels, uint32_t direction = PlayRequest::FORWARD,
                   uint32_t argument = 1, uint32_t streams = 3) {
    return PlayRequest(playType, kSection1, BitMask32(channels), direction, argument, streams);
}

class PlaybackRun : public RemotePlayback {
protected:
    // The stored frames of a kind and camera within section 1, in recorded order.
    std::vector<uint64_t> storedIds(uint16_t type, int32_t camera, bool keysOnly = false) {
        std::vector<uint64_t> ids;
        for (const StoredFrame& frame : recorder.recording().frames()) {
            if (frame.section == 1 && frame.type == type && frame.camera == camera &&
                (!keysOnly || frame.isKey())) {
                ids.push_back(frame.mediaId);
            }
        }
        return ids;
    }

    std::vector<ListenerCall> videoOf(int32_t camera) {
        std::vector<ListenerCall> calls;
        for (const ListenerCall& call : listener.callsOf(ListenerCall::VIDEO)) {
            if (call.camera == camera) {
                calls.push_back(call);
            }
        }
        return calls;
    }

    // Waits for the stop that ends the current request, for the machine to come to rest and for the
    // listener to fall quiet: the stop comes on the misc dispatcher, the last frames may still be on their
    // way on the others.
    void waitForStop(size_t stops, RecordingListener* target = nullptr) {
        RecordingListener& heard = target ? *target : listener;
        ASSERT_TRUE(heard.waitFor(ListenerCall::STOPPED, stops, 10s));
        ASSERT_TRUE(pumpUntil([&] { return std::string(state()) == "STOPPED"; }));
        size_t seen = heard.calls().size();
        for (;;) {
            std::this_thread::sleep_for(30ms);
            const size_t now = heard.calls().size();
            if (now == seen) {
                return;
            }
            seen = now;
        }
    }

    // The next video frame of the camera after the place index, in recorded order.
    const StoredFrame* nextVideo(int32_t camera, uint32_t index, bool forward = true) {
        const auto& frames = recorder.recording().frames();
        for (long n = static_cast<long>(index) + (forward ? 0 : -2);
             n >= 0 && n < static_cast<long>(frames.size()); n += forward ? 1 : -1) {
            const StoredFrame& frame = frames[static_cast<size_t>(n)];
            if (frame.type == playbackrecording::kVideo && frame.camera == camera) {
                return &frame;
            }
        }
        return nullptr;
    }
};
} // namespace

TEST_F(PlaybackRun, PlayPauseStepJumpAndStopDeliverFramesInOrder) {
    ManualTickClock clock{200000};
    ready();

    // Play section 1 forward on cameras 0 and 1: every frame once, in recorded order, then the end.
    client->requestPlay(playOf(PlayRequest::PLAY, 0x3));
    waitForStop(1);
    EXPECT_EQ(listener.callsOf(ListenerCall::STOPPED)[0].value, 10u);
    EXPECT_EQ(mediaIds(videoOf(0)), storedIds(playbackrecording::kVideo, 0));
    EXPECT_EQ(mediaIds(videoOf(1)), storedIds(playbackrecording::kVideo, 1));
    EXPECT_EQ(mediaIds(listener.callsOf(ListenerCall::AUDIO)), storedIds(playbackrecording::kAudio, 0));
    EXPECT_EQ(listener.count(ListenerCall::DATA), 0u);
    for (const ListenerCall& call : listener.callsOf(ListenerCall::VIDEO)) {
        EXPECT_EQ(call.speed, 1);
        EXPECT_TRUE(call.flag);
    }
    // The recorder has 8 cameras and its chip is a "3531": 16000 Hz.
    EXPECT_EQ(listener.callsOf(ListenerCall::AUDIO)[0].value, 16000u);
    const std::vector<ListenerCall> lines = listener.callsOf(ListenerCall::TEXT_IN);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "SALE 0001 COFFEE 2.50");
    EXPECT_EQ(lines[2].text, "REFUND 0001 COFFEE");
    EXPECT_EQ(lines[0].camera, 1);
    EXPECT_EQ(lines[0].value, 3u);
    ASSERT_EQ(listener.callsOf(ListenerCall::STATE_CHANGED).size(), 1u);
    EXPECT_EQ(listener.callsOf(ListenerCall::STATE_CHANGED)[0].value, 1u);
    EXPECT_EQ(listener.count(ListenerCall::TIME_CHANGED), 24u + 12u);

    // Jump near 10:00:01 on camera 0: one frame, and the position is that frame's.
    listener.clear();
    PlaybackRequest jump;
    jump.kind = PlaybackRequest::JUMP_TO_NEAR_POSITION;
    jump.time = DateTime(2024, 3, 5, 10, 0, 1, 0);
    jump.nearValue = 1;
    jump.channels = BitMask32(0x1);
    client->play(jump);
    waitForStop(1);
    ASSERT_EQ(videoOf(0).size(), 1u);
    const StoredFrame* jumped = recorder.recording().frameWithMediaId(videoOf(0)[0].mediaId);
    ASSERT_NE(jumped, nullptr);
    EXPECT_EQ(jumped->time, jump.time);
    EXPECT_EQ(client->position().word(1), jumped->index);
    EXPECT_EQ(listener.callsOf(ListenerCall::STATE_CHANGED)[0].value, 3u);

    // Play on slowly and pause: the frames go on from the jump, without a gap, until the stop.
    listener.clear();
    recorder.setPaceMs(40);
    clock.advance(1000);
    client->requestPlay(playOf(PlayRequest::PLAY, 0x1));
    ASSERT_TRUE(listener.waitFor(ListenerCall::VIDEO, 2));
    client->stop();
    EXPECT_STREQ(state(), "WAITING_FOR_STOP");
    waitForStop(1);
    EXPECT_EQ(listener.callsOf(ListenerCall::STOPPED)[0].value, 1u);
    const std::vector<uint64_t> played = mediaIds(videoOf(0));
    const std::vector<uint64_t> all = storedIds(playbackrecording::kVideo, 0);
    ASSERT_GE(played.size(), 2u);
    ASSERT_LT(played.size(), all.size());
    const auto from = std::find(all.begin(), all.end(), jumped->mediaId);
    ASSERT_NE(from, all.end());
    EXPECT_EQ(played, std::vector<uint64_t>(from + 1, from + 1 + static_cast<long>(played.size())));
    ASSERT_TRUE(recorderSide->waitForPackets(0x207, 1));

    // Two steps forward, 600 ms apart: each brings the next frame after the position.
    recorder.setPaceMs(2);
    for (int step = 0; step < 2; ++step) {
        listener.clear();
        const uint32_t position = client->position().word(1);
        clock.advance(600);
        client->requestPlay(playOf(PlayRequest::STEP, 0x1));
        waitForStop(1);
        ASSERT_EQ(videoOf(0).size(), 1u) << step;
        EXPECT_EQ(videoOf(0)[0].mediaId, nextVideo(0, position)->mediaId) << step;
        EXPECT_EQ(videoOf(0)[0].speed, 0);
        EXPECT_EQ(listener.callsOf(ListenerCall::STATE_CHANGED)[0].value, 2u);
    }
    // The same step again within 500 ms is dropped.
    const size_t plays = recorderSide->receivedCount(0x206);
    clock.advance(100);
    client->requestPlay(playOf(PlayRequest::STEP, 0x1));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(recorderSide->receivedCount(0x206), plays);
    EXPECT_STREQ(state(), "STOPPED");

    // Jump to the motion event of camera 0: its frame.
    client->requestEventList(EventListRequest(kSection1, BitMask32(0x1), EVENT_MOTION, 10));
    ASSERT_TRUE(window.waitFor(WM_PLAYBACK_EVENT_LIST));
    ASSERT_EQ(window.eventLists.back().entries.size(), 1u);
    const EventEntry event = window.eventLists.back().entries[0];
    listener.clear();
    PlaybackRequest toEvent;
    toEvent.kind = PlaybackRequest::JUMP_TO_EVENT;
    toEvent.position = event.position;
    toEvent.channels = event.channels;
    client->play(toEvent);
    waitForStop(1);
    ASSERT_EQ(videoOf(0).size(), 1u);
    EXPECT_EQ(recorder.recording().frameWithMediaId(videoOf(0)[0].mediaId)->time, event.time);
    const uint32_t eventIndex = client->position().word(1);

    // Backward from the event: the key frames before it, newest first.
    listener.clear();
    clock.advance(600);
    client->requestPlay(playOf(PlayRequest::PLAY, 0x1, PlayRequest::BACKWARD));
    waitForStop(1);
    std::vector<uint64_t> expectedBack;
    for (const StoredFrame* frame = nextVideo(0, eventIndex, false); frame;
         frame = nextVideo(0, frame->index, false)) {
        if (frame->isKey() && frame->section == 1) {
            expectedBack.push_back(frame->mediaId);
        }
    }
    ASSERT_FALSE(expectedBack.empty());
    EXPECT_EQ(mediaIds(videoOf(0)), expectedBack);
    EXPECT_EQ(videoOf(0)[0].speed, -1);

    // Stop while stopped: a pause goes out and the listener hears reason 1.
    listener.clear();
    const size_t pauses = recorderSide->receivedCount(0x207);
    client->stop();
    ASSERT_TRUE(listener.waitFor(ListenerCall::STOPPED, 1));
    EXPECT_EQ(listener.callsOf(ListenerCall::STOPPED)[0].value, 1u);
    EXPECT_TRUE(recorderSide->waitForPackets(0x207, pauses + 1));
}

// Fast forward plays the key frames only, and the speed reaches the listener.
TEST_F(PlaybackRun, FastForwardPlaysKeyFrames) {
    ready();
    client->requestPlay(playOf(PlayRequest::PLAY, 0x4, PlayRequest::FORWARD, 8));
    waitForStop(1);
    EXPECT_EQ(mediaIds(videoOf(2)), storedIds(playbackrecording::kVideo, 2, true));
    EXPECT_EQ(videoOf(2)[0].speed, 8);
}

// The video of a forward play, written back to back, is the H.264 stream FFmpeg decodes frame by frame.
TEST_F(PlaybackRun, PlayedVideoDecodes) {
    ready();
    client->requestPlay(playOf(PlayRequest::PLAY, 0x1));
    waitForStop(1);
    TempDir folder;
    const std::string path = folder.file("camera0.h264");
    {
        std::ofstream out(path, std::ios::binary);
        for (const ListenerCall& call : videoOf(0)) {
            out.write(reinterpret_cast<const char*>(call.payload.data()),
                      static_cast<std::streamsize>(call.payload.size()));
        }
    }
    std::string output;
    ASSERT_TRUE(
        teststreams::run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                          "-show_entries", "stream=nb_read_frames,width,height", "-of", "csv=p=0", path},
                         output));
    EXPECT_EQ(output.substr(0, output.find_first_of("\r\n")), "64,48,12");
}

// A backup takes the listener, switches to backup mode and gets every frame of the section (all kinds)
// through one ordered queue on one thread; it then gives the listener back.
TEST_F(PlaybackRun, BackupTakesEveryFrameInOrderAndGivesTheListenerBack) {
    ready();
    RecordingListener agent;
    client->setListener(&agent);
    client->setBackupMode(true);
    client->requestSectionList(kSection1, BitMask32(0xF));
    ASSERT_TRUE(agent.waitFor(ListenerCall::SECTION_LIST, 1));
    client->requestPlay(playOf(PlayRequest::JUMP, 0xF, PlayRequest::FORWARD, 1, 0));
    client->requestPlay(playOf(PlayRequest::PLAY, 0xF, PlayRequest::FORWARD, 1, 7));
    waitForStop(1, &agent);

    std::vector<uint64_t> received;
    std::thread::id thread;
    bool oneThread = true;
    for (const ListenerCall& call : agent.calls()) {
        if (call.kind == ListenerCall::VIDEO || call.kind == ListenerCall::AUDIO ||
            call.kind == ListenerCall::DATA) {
            if (received.empty()) {
                thread = call.thread;
            }
            oneThread = oneThread && call.thread == thread;
            received.push_back(call.mediaId);
        }
    }
    std::vector<uint64_t> stored;
    for (const StoredFrame& frame : recorder.recording().frames()) {
        if (frame.section == 1) {
            stored.push_back(frame.mediaId);
        }
    }
    EXPECT_TRUE(oneThread);
    EXPECT_EQ(received, stored);
    EXPECT_EQ(agent.count(ListenerCall::TEXT_IN), 3u);
    EXPECT_EQ(agent.callsOf(ListenerCall::STOPPED).back().value, 10u);
    EXPECT_EQ(listener.count(ListenerCall::VIDEO), 0u);

    // The listener handed back: frames go to the control again, by channel, data frames included.
    client->setListener(&listener);
    client->requestPlay(playOf(PlayRequest::JUMP, 0x1, PlayRequest::FORWARD, 1, 0));
    waitForStop(1);
    client->requestPlay(playOf(PlayRequest::PLAY, 0x1, PlayRequest::FORWARD, 1, 7));
    waitForStop(2);
    EXPECT_EQ(mediaIds(videoOf(0)), storedIds(playbackrecording::kVideo, 0));
    EXPECT_EQ(listener.count(ListenerCall::DATA), storedIds(playbackrecording::kData, 0).size());
    EXPECT_EQ(agent.count(ListenerCall::VIDEO), 48u);
}

// While the display holds a frame, the network thread waits in the full video queue; the stop from the
// user-interface thread still gets into the machine at once. The pause goes out when the network thread
// is free again, and the frames queued before the stop never reach the display.
TEST_F(PlaybackRun, AStopGetsThroughWhileAFrameWaitsForTheDisplay) {
    ready();
    recorder.setPaceMs(60);
    const size_t pauses = recorderSide->receivedCount(0x207);
    listener.holdVideo(true);
    client->requestPlay(playOf(PlayRequest::PLAY, 0x1, PlayRequest::FORWARD, 1, 1));
    ASSERT_TRUE(pumpUntil([&] { return listener.heldCalls() == 1; }));
    std::this_thread::sleep_for(150ms); // the next frames fill the queue and the network thread waits
    const auto before = std::chrono::steady_clock::now();
    client->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 400ms); // well inside one 500 ms wait for the mutex
    EXPECT_STREQ(state(), "WAITING_FOR_STOP");
    EXPECT_EQ(listener.heldCalls(), 1u);
    listener.holdVideo(false);
    EXPECT_TRUE(recorderSide->waitForPackets(0x207, pauses + 1));
    waitForStop(1);
    EXPECT_EQ(listener.callsOf(ListenerCall::STOPPED)[0].value, 1u);
    EXPECT_EQ(listener.count(ListenerCall::VIDEO), 1u);
}
