/*
 * Runs a complete client against a simulated recorder in the same process and checks both ways out
 * of it. Media frames go from the session's worker into a video, audio or data queue, and that
 * queue's dispatcher hands them to the listener. Other records become messages to a window that
 * the test thread has to pump. A test starts the recorder, then the client, connects, and assigns
 * cameras to tiles with sites.show before it sends video, because a camera without a tile is
 * dropped. listener.hold keeps dispatchers waiting in the listener so that queue contents can be
 * examined.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LiveFixture.h"
#include "protocol/PacketType.h"
#include "protocol/facade/ConnectionInfo.h"
#include "protocol/live/LiveClient.h"
#include "protocol/live/LivePacketType.h"
#include "protocol/session/CloseReason.h"
#include "protocol/session/SelectDispatcher.h"
#include "protocol/util/BlockingQueue.h"
#include "support/DebugCapture.h"
#include "support/TempDir.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/RecorderSimulator.h"
#include "support/recorder/TestStreams.h"

namespace {
// Ample for the frames sent here; the tests about full queues and oversized frames pass 4096
// instead.
constexpr int32_t kQueueSize = 65536;

// Reads exactly four characters, so the code must have at least that many. The result is in the
// machine's byte order and depends on case: "h264" and "H264" give different values.
uint32_t fourCC(const char* code) {
    uint32_t value = 0;
    std::memcpy(&value, code, 4);
    return value;
}

class LiveClientTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The client is null if a test ended before startClient. A test may also have stopped it
        // already, so stop has to bear a second call.
        if (client) {
            client->stop();
        }
    }

    void startRecorder(const RecorderConfig& config = RecorderConfig()) {
        recorder = std::make_unique<RecorderSimulator>(config);
        recorder->setPacketHandler(liverecorder::handler());
    }

    // The queues are made before the client because start takes plain pointers to them. They
    // remain the fixture's property and have to outlive the client's use of them.
    void startClient(int32_t queueSize = kQueueSize) {
        for (auto& queue : videoQueues) {
            // Without a record limit only the size in bytes decides when a queue is full, which
            // the tests with small queues rely on.
            queue = std::make_unique<BlockingQueue>(queueSize, nullptr, BlockingQueue::kNoRecordLimit);
        }
        audioQueue = std::make_unique<BlockingQueue>(queueSize, nullptr, BlockingQueue::kNoRecordLimit);
        dataQueue = std::make_unique<BlockingQueue>(queueSize, nullptr, BlockingQueue::kNoRecordLimit);
        BlockingQueue* queues[LiveClient::kVideoQueueCount];
        for (int32_t i = 0; i < LiveClient::kVideoQueueCount; ++i) {
            queues[i] = videoQueues[static_cast<size_t>(i)].get();
        }
        client = std::make_unique<LiveClient>(dispatcher);
        client->start(window.handle(), queues, queueSize, audioQueue.get(), queueSize, dataQueue.get(),
                      queueSize, &sites, &listener);
    }

    // Connects, attaches and waits for the login message; answers the handle.
    int32_t connect() {
        const int32_t handle =
            client->connect(ConnectionInfo("127.0.0.1", recorder->port(), "admin", "1234", 0, 0), nullptr);
        EXPECT_EQ(handle, client->attachSession(handle));
        // A test may connect more than once. Waiting for one login more than seen so far keeps an
        // earlier connection's message from satisfying the wait.
        const size_t logins = window.count(WM_LIVE_LOGGED_IN);
        EXPECT_TRUE(window.waitFor(WM_LIVE_LOGGED_IN, logins + 1));
        EXPECT_EQ(static_cast<WPARAM>(handle), window.last(WM_LIVE_LOGGED_IN)->wParam);
        return handle;
    }

    size_t recordsIn(BlockingQueue& queue) { return static_cast<size_t>(queue.recordCount()); }
    // Summed over all video queues, so that a test can also show that no frame went into a wrong
    // one.
    size_t videoRecords() {
        size_t total = 0;
        for (auto& queue : videoQueues) {
            total += recordsIn(*queue);
        }
        return total;
    }

    // Answers what has arrived so far, in order of arrival, and does not wait. Callers first wait
    // for the packets they count on.
    std::vector<std::vector<uint8_t>> bodiesOf(RecorderConnection& connection, uint16_t type) {
        std::vector<std::vector<uint8_t>> bodies;
        for (const ReceivedPacket& packet : connection.received()) {
            if (packet.type == type) {
                bodies.push_back(packet.body);
            }
        }
        return bodies;
    }

    // Members are destroyed from the last to the first: the client goes before the queues,
    // listener, sites, window and dispatcher it was given. Keep that order when adding one.
    std::unique_ptr<RecorderSimulator> recorder;
    SelectDispatcher dispatcher{64, "Live Dispatcher", 1, 2};
    LiveWindow window;
    TestSiteTable sites;
    RecordingListener listener;
    std::array<std::unique_ptr<BlockingQueue>, LiveClient::kVideoQueueCount> videoQueues;
    std::unique_ptr<BlockingQueue> audioQueue;
    std::unique_ptr<BlockingQueue> dataQueue;
    std::unique_ptr<LiveClient> client;
};
} // namespace

TEST_F(LiveClientTest, HelloAnnouncesKeepAliveAndTheClientsProduct) {
    startRecorder();
    startClient();
    connect();
    const auto hellos = bodiesOf(*recorder->connection(0), COMMON_MESSAGE_HELLO);
    ASSERT_EQ(1u, hellos.size());
    WireBytes expected;
    expected.bytes("PSNP", 4).u8(1).u8(0).u8(1).u8(1);
    expected.u8(13).u16(0);
    expected.u8(2).u16(22).u8(1).u32(3).text("Quvel3").text("1.0.0");
    const std::vector<uint8_t>& body = hellos[0];
    // Must stop the test here, because the comparison below forms an iterator expected.size()
    // bytes into the body.
    ASSERT_GE(body.size(), expected.size());
    EXPECT_EQ(expected.get(),
              std::vector<uint8_t>(body.begin(), body.begin() + static_cast<long>(expected.size())));
    // The body is filled up to a multiple of four: 33 bytes would become 36, while 36 stay 36.
    EXPECT_EQ((expected.size() + 3) / 4 * 4, body.size());
}

TEST_F(LiveClientTest, VideoWaitsForItsKeyFrameAudioDoesNot) {
    startRecorder();
    startClient();
    const int32_t handle = connect();
    sites.show(handle, 1, 5);
    sites.show(handle, 2, 6);
    RecorderConnection& connection = *recorder->connection(0);
    liverecorder::sendAudio(connection, 1, 2);
    liverecorder::sendVideo(connection, 1, 1, 5); // frames 1 and 2 precede the key frame 3
    liverecorder::sendVideo(connection, 2, 0, 2); // camera 2 starts at a key frame
    // Two audio frames, three of camera 1 and two of camera 2. The two pictures before the key
    // frame must not be counted.
    ASSERT_TRUE(listener.waitForFrames(2 + 3 + 2));
    const auto& units = teststreams::h264();
    std::vector<RecordingListener::Frame> camera1;
    std::vector<RecordingListener::Frame> camera2;
    // The cameras use different queues with a dispatcher each, so their frames may mix in any
    // order. Only the order within one camera is fixed, hence the split by channel.
    for (const auto& frame : listener.framesOf(VideoMedia)) {
        (frame.channel == 1 ? camera1 : camera2).push_back(frame);
        EXPECT_FALSE(frame.flag);
        EXPECT_EQ(handle, frame.handle);
        ASSERT_TRUE(frame.hasCodec);
        EXPECT_EQ(fourCC("h264"), frame.codec.codec());
    }
    ASSERT_EQ(3u, camera1.size());
    ASSERT_EQ(2u, camera2.size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(units[3 + i].bytes, camera1[i].payload);
        // The number restarts at the key frame: units 3, 4 and 5 carry 0, 1 and 2. A frame
        // numbered 0 is one that a camera can start with.
        EXPECT_EQ(i, camera1[i].sequence);
    }
    EXPECT_EQ(units[0].bytes, camera2[0].payload);
    const auto audio = listener.framesOf(AudioMedia);
    ASSERT_EQ(2u, audio.size());
    EXPECT_EQ(teststreams::kAudioFrameBytes, audio[0].payload.size());
    EXPECT_EQ(teststreams::kAudioRate, audio[0].width);
    EXPECT_EQ(std::vector<uint8_t>(teststreams::g711().begin(), teststreams::g711().begin() + 160),
              audio[0].payload);

    // What reached the listener is a stream that FFmpeg decodes from its first frame on.
    TempDir folder;
    const std::string path = folder.file("camera1.h264");
    {
        // The inner block closes the file, so all bytes are written before ffprobe opens it.
        std::ofstream out(path, std::ios::binary);
        for (const auto& frame : camera1) {
            out.write(reinterpret_cast<const char*>(frame.payload.data()),
                      static_cast<std::streamsize>(frame.payload.size()));
        }
    }
    std::string probe;
    // Needs ffprobe on the machine. With -count_frames it decodes the stream, so nb_read_frames
    // tells how many pictures could really be read.
    ASSERT_TRUE(teststreams::run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                  "-show_entries", "stream=codec_name,width,height,nb_read_frames", "-of",
                                  "csv=p=0", path},
                                 probe));
    EXPECT_EQ("h264,64,48,3\n", probe);
}

TEST_F(LiveClientTest, VideoGoesToTheQueueOfTheFirstTileShowingItsCamera) {
    startRecorder();
    startClient();
    const int32_t handle = connect();
    // Tile 40 is entered before 37, yet 37 decides: the first tile is the one with the lowest
    // number, not the one entered first.
    sites.show(handle, 3, 40);
    sites.show(handle, 3, 37); // first tile 37: queue 5
    sites.show(handle, 1, 6);
    RecorderConnection& connection = *recorder->connection(0);
    // While held, a dispatcher stays in the listener with its first frame and the rest remains in
    // the queue. Of the three frames sent next, one is taken and two can be counted.
    listener.hold();
    liverecorder::sendVideo(connection, 3, 0, 3);
    liverecorder::sendVideo(connection, 4, 0, 3); // no tile shows camera 4
    ASSERT_TRUE(listener.waitForFrames(1));
    ASSERT_TRUE(pumpUntil([&] { return recordsIn(*videoQueues[5]) == 2; }));
    EXPECT_EQ(2u, videoRecords());
    liverecorder::sendVideo(connection, 1, 0, 1);
    ASSERT_TRUE(listener.waitForFrames(2)); // queue 6 has a dispatcher of its own
    // Overtakes the two frames of camera 3 that still wait in queue 5, so one slow tile does not
    // hold up another.
    EXPECT_EQ(1, listener.frames()[1].channel);
    listener.release();
    // The two frames already seen plus the two that were queued; nothing of camera 4 is among
    // them.
    ASSERT_TRUE(listener.waitForFrames(4));
    EXPECT_EQ(0u, videoRecords());
    for (const auto& frame : listener.frames()) {
        EXPECT_NE(4, frame.channel);
    }
}

TEST_F(LiveClientTest, TextInAndDataGoToTheDataQueue) {
    startRecorder();
    startClient();
    const int32_t handle = connect();
    sites.show(handle, 0, 0);
    RecorderConnection& connection = *recorder->connection(0);
    liverecorder::sendTextIn(connection, 0, "ITEM 1 2.50");
    liverecorder::sendData(connection, 0, {9, 8, 7});
    // No tile shows camera 1, so its text must not arrive, just as with video.
    liverecorder::sendTextIn(connection, 1, "unseen");
    ASSERT_TRUE(listener.waitForFrames(2));
    // Both records pass through the one data queue and its single dispatcher, so they arrive in
    // the order sent.
    const auto frames = listener.frames();
    EXPECT_EQ(TextInMedia, frames[0].type);
    EXPECT_EQ(std::string("ITEM 1 2.50"), std::string(frames[0].payload.begin(), frames[0].payload.end()));
    EXPECT_EQ(DataMedia, frames[1].type);
    EXPECT_EQ((std::vector<uint8_t>{9, 8, 7}), frames[1].payload);
    // That nothing more comes can only be shown by letting some time pass.
    EXPECT_FALSE(listener.waitForFrames(3, std::chrono::milliseconds(200)));
}

TEST_F(LiveClientTest, ChannelMasksAreSentOnlyWhenTheyChange) {
    startRecorder();
    startClient();
    const int32_t handle = connect();
    client->sendVideoChannelMask(handle, BitMask32(0x3));
    // The same mask as before, so no packet; the next call changes it and sends one. Three calls
    // give two packets, 3 and 1.
    client->sendVideoChannelMask(handle, BitMask32(0x3));
    client->sendVideoChannelMask(handle, BitMask32(0x1));
    client->sendAudioChannelMask(handle, BitMask32(0x2));
    client->sendAudioChannelMask(handle, BitMask32(0x2));
    client->sendAudioChannelMask(handle + 50, BitMask32(0x2)); // not a ready connection
    RecorderConnection& connection = *recorder->connection(0);
    ASSERT_TRUE(connection.waitForPackets(LIVE_MESSAGE_VIDEO_MASK, 2));
    ASSERT_TRUE(connection.waitForPackets(LIVE_MESSAGE_AUDIO_MASK, 1));
    // A later packet proves the earlier ones are all in.
    client->sendVideoChannelMask(handle, BitMask32(0x4));
    ASSERT_TRUE(connection.waitForPackets(LIVE_MESSAGE_VIDEO_MASK, 3));
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0, 0, 0, 3}, {0, 0, 0, 1}, {0, 0, 0, 4}}),
              bodiesOf(connection, LIVE_MESSAGE_VIDEO_MASK));
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0, 0, 0, 2}}),
              bodiesOf(connection, LIVE_MESSAGE_AUDIO_MASK));
    // The listener hears of all three audio calls, including the repeated mask and the handle
    // without a connection, although only the first call sent a packet.
    EXPECT_EQ((std::vector<std::pair<int32_t, uint32_t>>{{handle, 2}, {handle, 2}, {handle + 50, 2}}),
              listener.audioStopped());
}

TEST_F(LiveClientTest, StateQueriesFollowTheLogin) {
    RecorderConfig config;
    // Takes the PTZ right away from the login, so the connection becomes ready but may not control
    // cameras.
    config.rights = 0;
    startRecorder(config);
    startClient();
    EXPECT_FALSE(client->anyConnected());
    const int32_t handle = connect();
    EXPECT_TRUE(client->isReady(handle));
    EXPECT_TRUE(client->isConnected(handle));
    EXPECT_TRUE(client->anyConnected());
    EXPECT_FALSE(client->isAbleToPtzControl(handle));
    // For a handle without a ready connection the client answers 0 and does not throw, unlike the
    // facade; a command that was sent answers 1.
    EXPECT_EQ(0, client->sendPtzCommand(handle + 1, CameraPtzCommand(0, PTZ_UP, PTZ_ONE_STEP)));
    EXPECT_FALSE(client->isReady(-1));

    // The rights come with the login, so the new configuration is observed on a second connection.
    recorder->setConfig(RecorderConfig());
    const int32_t second = connect();
    EXPECT_TRUE(client->isAbleToPtzControl(second));
}

TEST_F(LiveClientTest, RequestedDisconnectEndsWith301) {
    startRecorder();
    startClient();
    const int32_t first = connect();
    const int32_t second = connect();
    client->disconnect(first);
    ASSERT_TRUE(window.waitFor(WM_LIVE_CLOSED));
    EXPECT_EQ(static_cast<WPARAM>(first), window.last(WM_LIVE_CLOSED)->wParam);
    // In a closing message wParam is the handle and lParam the reason, which tells a disconnect
    // asked for by the client from one made by the recorder.
    EXPECT_EQ(CLOSE_USER_REQUEST, window.last(WM_LIVE_CLOSED)->lParam);
    EXPECT_FALSE(client->isReady(first));
    // The recorder numbers its connections in the order they were made, so 1 is the second
    // handle's.
    recorder->connection(1)->close();
    ASSERT_TRUE(window.waitFor(WM_LIVE_CLOSED, 2));
    EXPECT_EQ(static_cast<WPARAM>(second), window.last(WM_LIVE_CLOSED)->wParam);
    EXPECT_EQ(CLOSE_PEER_CLOSED, window.last(WM_LIVE_CLOSED)->lParam);
    EXPECT_FALSE(client->anyConnected());
    client->disconnect(-1); // ignored
}

TEST_F(LiveClientTest, LastConnectionPausesTheDispatchersAndEmptiesTheQueues) {
    startRecorder();
    startClient();
    int32_t handle = connect();
    sites.show(handle, 0, 5);
    listener.hold();
    liverecorder::sendVideo(*recorder->connection(0), 0, 0, 3);
    ASSERT_TRUE(listener.waitForFrames(1));
    ASSERT_TRUE(pumpUntil([&] { return recordsIn(*videoQueues[5]) == 2; }));
    client->disconnect(handle);
    ASSERT_TRUE(window.waitFor(WM_LIVE_CLOSED));
    // The two queued frames are already gone when the closing message has been handled. The third
    // had left the queue earlier and is still held in the listener.
    EXPECT_EQ(0u, videoRecords());
    EXPECT_EQ(LoopingThread::Paused, client->mediaDispatcherState(VideoMedia, 5));
    EXPECT_EQ(LoopingThread::Paused, client->mediaDispatcherState(AudioMedia));
    EXPECT_EQ(LoopingThread::Paused, client->mediaDispatcherState(DataMedia));
    listener.release();
    // After the release no further frame comes, so the queued ones were thrown away and not merely
    // kept back by the pause.
    EXPECT_FALSE(listener.waitForFrames(2, std::chrono::milliseconds(100)));

    handle = connect();
    EXPECT_EQ(LoopingThread::Running, client->mediaDispatcherState(VideoMedia, 5));
    // Tiles are assigned for each handle, so the new connection needs its own entry.
    sites.show(handle, 0, 5);
    liverecorder::sendVideo(*recorder->connection(1), 0, 0, 1);
    ASSERT_TRUE(listener.waitForFrames(2));
    // The second frame the listener sees carries the new handle; nothing of the old connection
    // slipped in between.
    EXPECT_EQ(handle, listener.frames()[1].handle);
}

TEST_F(LiveClientTest, RecorderRecordsAndAnswersReachTheWindow) {
    RecorderConfig config;
    config.switches = {27, 31};
    startRecorder(config);
    startClient();
    const int32_t handle = connect();
    ASSERT_TRUE(window.waitFor(WM_LIVE_FEATURES));
    // Each switch sets the bit of its number: 1 << 27 is 0x08000000 and 1 << 31 is 0x80000000,
    // together 0x88000000.
    EXPECT_EQ(0x88000000u, window.last(WM_LIVE_FEATURES)->features);
    EXPECT_EQ(static_cast<WPARAM>(handle), window.last(WM_LIVE_FEATURES)->wParam);
    ASSERT_TRUE(window.waitFor(WM_LIVE_SYSTEM_INFO));
    EXPECT_EQ(8, static_cast<RemoteSystemInfo&>(*window.last(WM_LIVE_SYSTEM_INFO)->record).cameraCount());

    RecorderConnection& connection = *recorder->connection(0);
    sendBody(connection, LIVE_MESSAGE_CAMERA_INFO,
             WireBytes().u8(1).append(liverecorder::cameraInfo(4, true)));
    sendBody(connection, LIVE_MESSAGE_CAMERA_INFO,
             WireBytes().u8(5).u8(2).boolean(true).u32(9).u32(3).field("Dome", 32));
    sendBody(connection, LIVE_MESSAGE_EVENT,
             WireBytes().u8(1).append(liverecorder::eventInfo(true, 1, 2, 4)));
    sendBody(connection, COMMON_MESSAGE_FIN, WireBytes().u8(3).text("shutdown").u16(9));
    ASSERT_TRUE(window.waitFor(WM_LIVE_CAMERA_INFO, 2));
    ASSERT_TRUE(window.waitFor(WM_LIVE_EVENT_INFO));
    ASSERT_TRUE(window.waitFor(WM_LIVE_FIN));
    // These point into window.messages, so they are used before the next wait, which may add
    // messages.
    std::vector<const LiveWindow::Message*> cameras;
    for (const auto& message : window.messages) {
        if (message.message == WM_LIVE_CAMERA_INFO) {
            EXPECT_EQ(static_cast<WPARAM>(handle), message.wParam);
            cameras.push_back(&message);
        }
    }
    const auto& info = static_cast<const CameraInfo&>(*cameras[0]->record);
    EXPECT_EQ(4, info.count());
    // Cameras count from 0, so with four of them index 3 is the last title.
    EXPECT_STREQ("CAM 3", info.title(3));
    const auto& ptz = static_cast<const CameraPtzAvailableInfo&>(*cameras[1]->record);
    EXPECT_EQ(2, ptz.camera());
    EXPECT_TRUE(ptz.available());
    EXPECT_EQ(3, ptz.ptzModel());
    // Neither the 9 nor "Dome" from the body turns up here: for this body ptzValue answers -1 and
    // ptzText an empty string.
    EXPECT_EQ(-1, ptz.ptzValue());
    EXPECT_STREQ("", ptz.ptzText());
    const auto& event = static_cast<const EventInfo&>(*window.last(WM_LIVE_EVENT_INFO)->record);
    EXPECT_EQ(2u, event.sensor().activeMask());
    EXPECT_FALSE(event.system().trailingFlag());
    EXPECT_LT(DateTime::now().secondsBetween(event.motion().time()), 60);
    EXPECT_STREQ("shutdown", static_cast<const FinOption&>(*window.last(WM_LIVE_FIN)->record).text());

    // From here on the client asks and the simulator answers. The requests go out together, and
    // the answers are then awaited one by one, each under its own message.
    client->sendAlarmCommand(handle, AlarmCommand(2, true));
    EXPECT_EQ(1, client->sendPtzCommand(handle, CameraPtzPresetCommand(1, PTZ_PRESET_SET, 4, "Gate")));
    client->sendVoiceCommand(handle, VoiceInitiationCommand());
    client->sendVoiceCommand(handle, VoiceFinishCommand());
    ASSERT_TRUE(window.waitFor(WM_LIVE_ALARM));
    ASSERT_TRUE(window.waitFor(WM_LIVE_PTZ_PRESET_LIST));
    ASSERT_TRUE(window.waitFor(WM_LIVE_VOICE_READY));
    ASSERT_TRUE(window.waitFor(WM_LIVE_VOICE_STOPPED));
    const auto& alarm = static_cast<const AlarmCommand&>(*window.last(WM_LIVE_ALARM)->record);
    EXPECT_EQ(2, alarm.output());
    EXPECT_TRUE(alarm.on());
    EXPECT_STREQ("Alarm 2", alarm.name());
    // The preset was stored under number 4, and the recorder's list must give its name back at the
    // same index.
    EXPECT_STREQ("Gate",
                 static_cast<const CameraPtzPresetListCommand&>(*window.last(WM_LIVE_PTZ_PRESET_LIST)->record)
                     .name(4));
    EXPECT_EQ(fourCC("G711"),
              static_cast<const VoiceReadyCommand&>(*window.last(WM_LIVE_VOICE_READY)->record).code(2));
    EXPECT_EQ(1,
              static_cast<const VoiceStoppedCommand&>(*window.last(WM_LIVE_VOICE_STOPPED)->record).reason());
}

TEST_F(LiveClientTest, WithoutFeatureOptionsTheFeatureMaskIsEmpty) {
    startRecorder();
    startClient();
    connect();
    // The message comes even when no switch is configured, with a mask of 0, so a window can rely
    // on receiving it after a login.
    ASSERT_TRUE(window.waitFor(WM_LIVE_FEATURES));
    EXPECT_EQ(0u, window.last(WM_LIVE_FEATURES)->features);
}

TEST_F(LiveClientTest, MotionEventsHoldTheWorkerUntilTheWindowHandledThem) {
    startRecorder();
    startClient();
    const int32_t handle = connect();
    sites.show(handle, 0, 0);
    RecorderConnection& connection = *recorder->connection(0);

    // A posted event does not hold the worker: the frame behind it arrives while nobody pumps.
    sendBody(connection, LIVE_MESSAGE_EVENT, WireBytes().u8(4).append(liverecorder::maskEvent(1)));
    liverecorder::sendVideo(connection, 0, 0, 1);
    // Waiting for frames does not pump the window, which is what lets this test tell a posted
    // event from a sent one.
    ASSERT_TRUE(listener.waitForFrames(1));

    // A motion event is sent: the frame behind it waits for the window.
    sendBody(connection, LIVE_MESSAGE_EVENT, WireBytes().u8(2).append(liverecorder::maskEvent(0x5)));
    liverecorder::sendVideo(connection, 0, 1, 1);
    EXPECT_FALSE(listener.waitForFrames(2, std::chrono::milliseconds(300)));
    // (A sent message is served before the posted ones, so the motion event may come first.)
    std::optional<LiveWindow::Message> motion;
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& message : window.messages) {
            if (message.message == WM_LIVE_EVENT_INFO &&
                static_cast<const INetEventInfo&>(*message.record).recordType() == MOTION_EVENT_INFO) {
                motion = message;
            }
        }
        return motion.has_value();
    }));
    // Once the window has handled the event, the worker's send returns and the second frame comes
    // through.
    EXPECT_TRUE(listener.waitForFrames(2));
    EXPECT_EQ(0x5u, static_cast<const MotionEventInfo&>(*motion->record).activeMask());
    EXPECT_EQ(static_cast<WPARAM>(handle), motion->wParam);
}

TEST_F(LiveClientTest, StopReleasesAWorkerBlockedInASend) {
    startRecorder();
    startClient();
    connect();
    RecorderConnection& connection = *recorder->connection(0);
    sendBody(connection, LIVE_MESSAGE_EVENT, WireBytes().u8(9).append(liverecorder::maskEvent(0x1)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the worker now waits in its send
    // The window belongs to this thread, which is now inside stop and not pumping. Stop must let
    // the worker's send finish by itself, or both threads would wait for each other.
    client->stop();
    const auto* sent = window.last(WM_LIVE_EVENT_INFO);
    // Nothing was pumped after stop, so the event must have reached the window while stop was
    // running.
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ(SABOTAGE_EVENT_INFO, static_cast<const INetEventInfo&>(*sent->record).recordType());
    ASSERT_TRUE(window.waitFor(WM_LIVE_CLOSED));
    EXPECT_EQ(CLOSE_DISPATCHER_STOPPED, window.last(WM_LIVE_CLOSED)->lParam);
}

TEST_F(LiveClientTest, FrameLargerThanItsQueueIsDroppedAndTheWorkerGoesOn) {
    startRecorder();
    startClient(4096);
    const int32_t handle = connect();
    sites.show(handle, 1, 2);
    DebugCapture capture;
    RecorderConnection& connection = *recorder->connection(0);
    liverecorder::Media big;
    big.channelMask = 1u << 1;
    big.payload.assign(8000, 0x42);
    liverecorder::sendMedia(connection, big);
    liverecorder::Media fits = big;
    // That leaves 4024 bytes of data. With the 4-byte handle and the 64-byte header the record has
    // 4092, and the other 4 bytes of the queue's 4096 are not available to it.
    fits.payload.assign(4096 - 4 - 4 - 64, 0x43); // exactly the largest record
    liverecorder::sendMedia(connection, fits);
    ASSERT_TRUE(listener.waitForFrames(1));
    // The first frame to arrive is the second one sent: the big one was dropped, and the worker
    // neither blocked nor ended.
    EXPECT_EQ(fits.payload, listener.frames()[0].payload);
    EXPECT_TRUE(capture.contains("media frame of 8000 bytes dropped: larger than its queue"))
        << capture.text();
}

TEST_F(LiveClientTest, QueueRecordIsHandleHeaderAndPaddedData) {
    startRecorder();
    startClient();
    const int32_t handle = connect();
    sites.show(handle, 2, 9);
    RecorderConnection& connection = *recorder->connection(0);
    // The test wants to take a record out of the queue itself, so the dispatcher must be kept from
    // taking it first.
    listener.hold();
    liverecorder::Media first;
    first.channelMask = 1u << 2;
    first.payload = {1, 2, 3};
    liverecorder::sendMedia(connection, first);
    ASSERT_TRUE(listener.waitForFrames(1)); // the queue's dispatcher now waits in the listener
    liverecorder::Media second = first;
    second.sequence = 1;
    second.payload = {10, 11, 12, 13, 14};
    second.extension = liverecorder::codecExtension("Dizv", "3531", "H264");
    liverecorder::sendMedia(connection, second);
    ASSERT_TRUE(pumpUntil([&] { return recordsIn(*videoQueues[9]) == 1; }));

    std::vector<uint8_t> record(kQueueSize);
    const int32_t length = videoQueues[9]->take(record.data());
    listener.release();
    const size_t dataSize = second.payload.size() + second.extension.size();
    // Handle, header, then payload and extension together rounded up to a multiple of four. The
    // padding comes after the extension, not between the two.
    ASSERT_EQ(4u + 64u + (dataSize + 3) / 4 * 4, static_cast<size_t>(length));
    int32_t queuedHandle = 0;
    std::memcpy(&queuedHandle, record.data(), 4);
    EXPECT_EQ(handle, queuedHandle);
    // Offsets count from the start of the header, so the 4 bytes of the handle in front are added
    // here.
    auto word = [&](size_t offset) {
        uint32_t value = 0;
        std::memcpy(&value, record.data() + 4 + offset, 4);
        return value;
    };
    EXPECT_EQ(0x00010000u, word(0)); // media type 0, frame index 1, in the machine's order
    EXPECT_EQ(0x11223344u, word(4));
    EXPECT_EQ(1u << 2, word(8));
    EXPECT_EQ(5u, word(12));
    // Offsets 12 and 52 hold the two lengths, at the same places as in the packet on the wire.
    EXPECT_EQ(static_cast<uint32_t>(second.extension.size()), word(52));
    std::vector<uint8_t> data(record.begin() + 68, record.begin() + 68 + static_cast<long>(dataSize));
    std::vector<uint8_t> expected = second.payload;
    expected.insert(expected.end(), second.extension.begin(), second.extension.end());
    EXPECT_EQ(expected, data);
    // The filling bytes must be zero; the loop does nothing when the data already end on a
    // multiple of four.
    for (int32_t i = 68 + static_cast<int32_t>(dataSize); i < length; ++i) {
        EXPECT_EQ(0, record[static_cast<size_t>(i)]);
    }
}

// A tile that falls behind must not stall the session's worker: a picture meeting a full queue is dropped
// and its camera starts again at a key frame.
TEST_F(LiveClientTest, PictureMeetingAFullQueueIsDroppedUntilTheNextKeyFrame) {
    startRecorder();
    startClient(4096);
    const int32_t handle = connect();
    sites.show(handle, 1, 2);
    // A second camera with its own queue, so that its frame can get through while queue 2 is full.
    sites.show(handle, 3, 5);
    RecorderConnection& connection = *recorder->connection(0);
    listener.hold();
    liverecorder::Media picture;
    picture.channelMask = 1u << 1;
    picture.payload.assign(1000, 0x42);
    auto send = [&](uint16_t sequence) {
        picture.sequence = sequence;
        liverecorder::sendMedia(connection, picture);
    };
    // A record takes 4 + 64 + 1000 = 1068 bytes. One waits in the listener and three more take
    // 3204 of the 4096, so a fourth, at 4272, finds no room.
    send(0);
    ASSERT_TRUE(listener.waitForFrames(1)); // its dispatcher waits in the listener
    send(1);
    send(2);
    send(3);
    ASSERT_TRUE(pumpUntil([&] { return recordsIn(*videoQueues[2]) == 3; }));
    send(4); // no room: dropped
    liverecorder::Media other = picture;
    other.channelMask = 1u << 3;
    other.sequence = 0;
    // Sent after the dropped picture on the same connection, so its arrival also proves that the
    // drop has already happened before the release below.
    liverecorder::sendMedia(connection, other); // proof that the worker went on
    ASSERT_TRUE(listener.waitForFrames(2));
    listener.release();
    // Two frames seen before the release and the three from the queue. Queue 2 is then empty, so
    // the next picture is not refused for lack of room.
    ASSERT_TRUE(listener.waitForFrames(5));
    send(5); // after the drop only a key frame passes
    send(0);
    ASSERT_TRUE(listener.waitForFrames(6));
    std::vector<uint16_t> sequences;
    for (const auto& frame : listener.framesOf(VideoMedia)) {
        if (frame.channel == 1) sequences.push_back(frame.sequence);
    }
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 0}), sequences);
}

namespace {
// Reads the thread count that Linux keeps for the process in /proc. Answers 0 if the file or the
// line is missing.
int processThreads() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Finding the label at position 0 is a test for the start of the line; the 8 skips its
        // characters, and stoi passes over the blanks.
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return 0;
}
} // namespace

TEST_F(LiveClientTest, AQueuesDispatcherThreadIsMadeWithItsFirstRecord) {
    startRecorder();
    const int before = processThreads();
    startClient();
    const int32_t handle = connect();
    // A loose bound, because the client and the new connection may start some threads of their
    // own; a thread for each queue would still exceed it.
    EXPECT_LT(processThreads() - before, LiveClient::kVideoQueueCount / 2) << "a thread for every queue at start";
    // The dispatcher already reports Running although its thread is made only with the first
    // record, so this state does not prove that a thread exists.
    EXPECT_EQ(LoopingThread::Running, client->mediaDispatcherState(VideoMedia, 5));
    const int connected = processThreads();
    sites.show(handle, 0, 5);
    liverecorder::sendVideo(*recorder->connection(0), 0, 0, 1);
    ASSERT_TRUE(listener.waitForFrames(1));
    EXPECT_EQ(handle, listener.frames()[0].handle);
    // Exactly one more than after connecting: only the queue that received the frame got its
    // thread.
    EXPECT_EQ(connected + 1, processThreads());
}
