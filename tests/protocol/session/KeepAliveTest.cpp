#include <gtest/gtest.h>

#include "ClientHarness.h"
#include "protocol/PacketType.h"
#include "protocol/session/CloseReason.h"
#include "protocol/session/SessionAliveChecker.h"
#include "support/DebugCapture.h"
#include "support/recorder/RecorderSimulator.h"

namespace {
using std::chrono::milliseconds;

// The clock is moved on and a pass of the checker is run at once: no test waits for the checker's second.
// Real time runs on beside the offset, so every bound is checked a second away from its limit.
class KeepAliveTest : public ::testing::Test {
protected:
    void login(const RecorderConfig& config) {
        recorder = std::make_unique<RecorderSimulator>(config);
        client = std::make_unique<ClientHarness>();
        ASSERT_TRUE(client->connect(0, recorder->port()));
        ASSERT_TRUE(client->facade.waitForLogin());
        connection = recorder->connection(0);
    }
    void pass(uint32_t advanceMs) {
        clock.advance(advanceMs);
        SessionAliveChecker::instance().checkSessions();
    }
    size_t requests() { return connection->receivedCount(COMMON_MESSAGE_ALIVE_CHECK); }

    OffsetClock clock;
    std::unique_ptr<RecorderSimulator> recorder;
    std::unique_ptr<ClientHarness> client;
    RecorderConnection* connection = nullptr;
};
} // namespace

TEST_F(KeepAliveTest, SilentRecorderIsAskedOnceThenDropped) {
    RecorderConfig config;
    config.answerAliveChecks = false;
    login(config);
    pass(119000);
    EXPECT_FALSE(connection->waitForPackets(COMMON_MESSAGE_ALIVE_CHECK, 1, milliseconds(150)));
    pass(2000);
    ASSERT_TRUE(connection->waitForPackets(COMMON_MESSAGE_ALIVE_CHECK, 1));
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 0, 0}), connection->received().back().body);
    pass(60000);
    pass(58000); // 239 seconds of silence: still open
    EXPECT_FALSE(client->facade.waitUntil([&] { return !client->facade.closed.empty(); }, milliseconds(150)));
    DebugCapture capture;
    pass(2000);
    ASSERT_TRUE(client->facade.waitForClose());
    EXPECT_EQ(std::vector<int32_t>{CLOSE_NO_RESPONSE}, client->facade.reasonsOf(client->session(0)));
    EXPECT_TRUE(capture.contains("REMOTE : SESSION NO RESPONSE, DISCONNECT BY FORCE"));
    EXPECT_EQ(1u, requests());
    EXPECT_TRUE(connection->waitForPeerClose());
}

TEST_F(KeepAliveTest, RecorderWithoutNewAliveCheckIsAskedEveryTwentySeconds) {
    RecorderConfig config;
    config.newAliveCheck = false;
    login(config);
    pass(19000);
    EXPECT_FALSE(connection->waitForPackets(COMMON_MESSAGE_ALIVE_CHECK, 1, milliseconds(150)));
    for (size_t round = 1; round <= 3; ++round) {
        pass(2000);
        ASSERT_TRUE(connection->waitForPackets(COMMON_MESSAGE_ALIVE_CHECK, round)) << round;
        pass(18000); // answered; the next request waits for the next 20 seconds
    }
    EXPECT_EQ(3u, requests());
    EXPECT_TRUE(client->facade.closed.empty());
}

TEST_F(KeepAliveTest, StreamingRecorderWithNewAliveCheckIsNeverAsked) {
    login(RecorderConfig());
    for (size_t i = 1; i <= 10; ++i) {
        pass(25000);
        Packet packet;
        packet.begin(0x0105);
        packet.putInt(static_cast<int32_t>(i));
        packet.end(true);
        connection->send(packet);
        ASSERT_TRUE(client->facade.waitForPackets(i));
    }
    pass(1000);
    EXPECT_FALSE(connection->waitForPackets(COMMON_MESSAGE_ALIVE_CHECK, 1, milliseconds(150)));
    EXPECT_TRUE(client->facade.closed.empty());
}

TEST_F(KeepAliveTest, CheckerPausesWithoutLoggedInSessionsAndEndsWithTheLast) {
    SessionAliveChecker& checker = SessionAliveChecker::instance();
    login(RecorderConfig());
    EXPECT_TRUE(checker.contains(client->session(0)));
    EXPECT_EQ(LoopingThread::Running, checker.getState());
    client->session(0).close(CLOSE_NONE);
    ASSERT_TRUE(client->facade.waitForClose());
    EXPECT_FALSE(checker.contains(client->session(0)));
    EXPECT_EQ(LoopingThread::Paused, checker.getState());
    client.reset();
    EXPECT_FALSE(checker.isRunning());
}

TEST_F(KeepAliveTest, SilenceIsMeasuredAcrossTheTickWrap) {
    // The last receive comes ten seconds before the 32-bit tick count wraps; the passes run after it.
    clock.advance(0u - platform::sys::getTickCount() - 10000u);
    RecorderConfig config;
    config.answerAliveChecks = false;
    login(config);
    ASSERT_GT(client->session(0).getLastReceiveTick(), 0xFFFF0000u);
    pass(119000);
    ASSERT_LT(platform::sys::getTickCount(), 0x80000000u); // the clock has wrapped
    EXPECT_FALSE(connection->waitForPackets(COMMON_MESSAGE_ALIVE_CHECK, 1, milliseconds(150)));
    pass(2000);
    ASSERT_TRUE(connection->waitForPackets(COMMON_MESSAGE_ALIVE_CHECK, 1));
    pass(118000); // 239 seconds of silence: still open
    EXPECT_FALSE(client->facade.waitUntil([&] { return !client->facade.closed.empty(); }, milliseconds(150)));
    pass(2000);
    ASSERT_TRUE(client->facade.waitForClose());
    EXPECT_EQ(std::vector<int32_t>{CLOSE_NO_RESPONSE}, client->facade.reasonsOf(client->session(0)));
    EXPECT_EQ(1u, requests());
}

// The recorder takes the connection and answers the hello, never the login: the login ends once its bound
// has passed, as a recorder that does not respond, and the recorder sees the connection closed.
TEST_F(KeepAliveTest, UnansweredLoginEndsAfterItsBound) {
    RecorderConfig config;
    config.answerLogin = false;
    recorder = std::make_unique<RecorderSimulator>(config);
    client = std::make_unique<ClientHarness>();
    ASSERT_TRUE(client->connect(0, recorder->port()));
    connection = recorder->connection(0);
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(connection->waitForPackets(COMMON_MESSAGE_REQUEST_LOGIN, 1));
    EXPECT_TRUE(SessionAliveChecker::instance().contains(client->session(0)));
    pass(SessionAliveChecker::kLoginBoundMs - 1000);
    EXPECT_FALSE(client->facade.waitUntil([&] { return !client->facade.closed.empty(); }, milliseconds(150)));
    DebugCapture capture;
    pass(2000);
    ASSERT_TRUE(client->facade.waitForClose());
    EXPECT_EQ(std::vector<int32_t>{CLOSE_NO_RESPONSE}, client->facade.reasonsOf(client->session(0)));
    EXPECT_TRUE(capture.contains("REMOTE : LOGIN NO RESPONSE, DISCONNECT BY FORCE"));
    EXPECT_EQ(ClientSession::LOGIN_SENT, client->session(0).getLoginState());
    EXPECT_FALSE(SessionAliveChecker::instance().contains(client->session(0)));
    EXPECT_TRUE(connection->waitForPeerClose());
}
