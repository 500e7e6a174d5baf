/*
 * Runs RemoteLiveClient against a recorder in the same process and checks which packets it sends
 * and which callbacks it raises. Listener notes each callback by name, and the tests poll those
 * counts with waitUntil because connect returns before the login is finished. Most tests log in
 * through login(), send something, and compare what the recorder received. Tests that end a
 * session close it from the recorder's side and wait for the disconnect callback before they go
 * on.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZoneFixture.h"
#include "protocol/ZoneCommand.h"
#include "protocol/facade/ConnectionInfo.h"
#include "protocol/live/LivePacketType.h"
#include "protocol/session/SelectDispatcher.h"
#include "support/recorder/LiveRecorder.h"
#include "zoneconfig/IRemoteLiveListener.h"
#include "zoneconfig/RemoteLiveClient.h"

namespace {
// Callbacks may run on another thread than the test, so the names are kept under a mutex and the
// last values in atomics that can be read without it.
class Listener : public IRemoteLiveListener {
public:
    void OnConnecting(int32_t) override { add("connecting"); }
    void OnSessionOpened(int32_t handle) override {
        // The value is stored before the name is added, here and in the callbacks below, so a test
        // that has seen the count rise also reads the value belonging to it.
        opened = handle;
        add("opened");
    }
    void OnDisconnected(int32_t, int32_t& reason) override {
        lastReason = reason;
        add("disconnected");
    }
    void OnProductInfo(int32_t, const ProductInfo&) override { add("product"); }
    void OnSystemInfo(int32_t, const RemoteSystemInfo&) override { add("system"); }
    void OnCameraInfo(int32_t, const ICameraInfo&) override { add("camera"); }
    void OnAudioFrame(int32_t, const MediaFrame&) override { add("audio"); }
    void OnVideoFrame(int32_t, const MediaFrame&) override { add("video"); }
    void OnMotionZoneInfo(int32_t, const MotionZoneInfoCommand& info) override {
        columns = info.columns();
        add("motion");
    }
    void OnPrivacyZoneInfo(int32_t, const PrivacyZoneInfoCommand& info) override {
        zones = info.count();
        add("privacy");
    }

    // Takes the lock because add() may grow the vector, and move its elements, during the loop.
    size_t count(const std::string& name) {
        std::lock_guard<std::mutex> guard(mutex);
        size_t n = 0;
        for (const std::string& call : calls) {
            n += call == name ? 1 : 0;
        }
        return n;
    }

    std::atomic<int32_t> opened{-1};
    std::atomic<int32_t> lastReason{0};
    std::atomic<int32_t> columns{0};
    std::atomic<int32_t> zones{0};

private:
    void add(const char* name) {
        std::lock_guard<std::mutex> guard(mutex);
        calls.emplace_back(name);
    }
    std::mutex mutex;
    std::vector<std::string> calls;
};

// The recorder belongs to a base class, so it is built before the members and outlives them. Among
// the members the client is destroyed first, then the listener and the dispatcher it was given.
class RemoteLiveClientTest : public ::testing::Test, protected ZoneRecorderFixture {
protected:
    void SetUp() override {
        // The listener is set before open, so it is in place before a session can raise a
        // callback.
        client.setListener(&listener);
        client.open();
    }
    int32_t login() {
        const int32_t handle = client.connect(ConnectionInfo("127.0.0.1", recorder.port(), "admin", "1234", 0, 0));
        EXPECT_NE(-1, handle);
        // Waits for the callback and for the client's own state, since sending depends on the
        // latter. The count of at least 1 suits a first session; a second one needs its own wait
        // for 2, as the mask test does.
        EXPECT_TRUE(waitUntil([&] { return listener.count("opened") >= 1 && client.isLoggedIn(handle); }));
        return handle;
    }

    // Declared ahead of the client, whose constructor takes it.
    SelectDispatcher dispatcher{1, "Remote Live Dispatcher", 1, 2};
    Listener listener;
    RemoteLiveClient client{1, dispatcher};
};
} // namespace

TEST_F(RemoteLiveClientTest, SameVideoMaskIsSentOncePerSession) {
    int32_t handle = login();
    client.trySendVideoChannelMask(handle, BitMask32(4));
    client.trySendVideoChannelMask(handle, BitMask32(4));
    client.trySendVideoChannelMask(handle, BitMask32(8));
    // Of the masks 4, 4 and 8 the repeated 4 is dropped, which leaves two packets.
    ASSERT_EQ(2u, bodies(LIVE_MESSAGE_VIDEO_MASK, 2).size());
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 4}), bodies(LIVE_MESSAGE_VIDEO_MASK)[0]);

    recorder.connection(0)->close();
    ASSERT_TRUE(waitUntil([&] { return listener.count("disconnected") == 1; }));
    // Makes sure the old session is gone before connecting again with the same client.
    EXPECT_TRUE(client.waitStopped());
    handle = client.connect(ConnectionInfo("127.0.0.1", recorder.port(), "admin", "1234", 0, 0));
    ASSERT_NE(-1, handle);
    ASSERT_TRUE(waitUntil([&] { return listener.count("opened") == 2 && client.isLoggedIn(handle); }));
    // Mask 8 was also the last one of the first session. That it is sent again shows that the
    // memory of the last mask ends with the session. The final argument of bodies picks the second
    // connection.
    client.trySendVideoChannelMask(handle, BitMask32(8));
    EXPECT_EQ(1u, bodies(LIVE_MESSAGE_VIDEO_MASK, 1, 1).size());
}

TEST_F(RemoteLiveClientTest, ZoneCommandsGoOnlyOnALoggedInSession) {
    // Before any login: the handle is unknown and nothing is raised.
    client.trySendPrivacyZoneCommand(1234, PrivacyZoneQueryCommand(0));
    const int32_t handle = login();
    client.trySendPrivacyZoneCommand(handle, PrivacyZoneQueryCommand(3));
    client.trySendMotionZoneCommand(handle, MotionZoneQueryCommand(2));
    // Both queries start with 1 and the camera number and are filled with zeros, to 4 bytes for
    // privacy and 8 for motion.
    EXPECT_EQ((std::vector<uint8_t>{1, 3, 0, 0}), bodies(LIVE_MESSAGE_PRIVACY_ZONE).at(0));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 0, 0, 0, 0, 0, 0}), bodies(LIVE_MESSAGE_MOTION_ZONE).at(0));
    EXPECT_TRUE(waitUntil([&] { return listener.count("privacy") == 1 && listener.count("motion") == 1; }));
    EXPECT_EQ(22, listener.columns);

    recorder.connection(0)->close();
    ASSERT_TRUE(waitUntil([&] { return listener.count("disconnected") == 1; }));
    client.trySendPrivacyZoneCommand(handle, PrivacyZoneQueryCommand(3));
    // A packet that must not come cannot be polled for, so a stray one gets 100 ms to arrive. The
    // count then still has to be the 1 from the send before the close.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(1u, recorder.connection(0)->receivedCount(LIVE_MESSAGE_PRIVACY_ZONE));
}

TEST_F(RemoteLiveClientTest, OnlyAudioAndVideoFramesReachTheListener) {
    login();
    RecorderConnection& connection = *recorder.connection(0);
    liverecorder::sendTextIn(connection, 0, "text");
    liverecorder::sendData(connection, 0, {1, 2, 3});
    liverecorder::sendAudio(connection, 0, 1);
    // The video goes last on the same connection and serves as the marker: once it is counted, the
    // audio before it is expected to have been delivered too.
    liverecorder::sendVideo(connection, 0, 0, 1);
    ASSERT_TRUE(waitUntil([&] { return listener.count("video") == 1; }));
    EXPECT_EQ(1u, listener.count("audio"));
    EXPECT_EQ(1u, listener.count("product"));
    EXPECT_EQ(1u, listener.count("system"));
}

TEST_F(RemoteLiveClientTest, WaitStoppedAnswersTrueWithoutSessionsAndFalseWhileLoggedIn) {
    EXPECT_TRUE(client.waitStopped());
    login();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.waitStopped());
    // The false answer must come after a wait for the session to end, not at once. The bound of
    // 2900 ms sits a little below three seconds to leave room for timer differences.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
}

TEST_F(RemoteLiveClientTest, RejectedLoginStaysBusyUntilTheClose) {
    // The other tests log in with "1234", so this password is the one thing that differs.
    const int32_t handle = client.connect(ConnectionInfo("127.0.0.1", recorder.port(), "admin", "wrong", 0, 0));
    ASSERT_NE(-1, handle);
    ASSERT_TRUE(waitUntil([&] { return listener.count("disconnected") == 1; }));
    EXPECT_EQ(310, listener.lastReason);
    // A refused login raises the disconnect with reason 310 and never the opened callback.
    EXPECT_EQ(0u, listener.count("opened"));
    EXPECT_TRUE(client.waitStopped());
}
