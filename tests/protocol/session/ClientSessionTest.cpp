/*
 * Drives one ClientSession through login, refusal, close and send without a socket or a second
 * thread. The fixture plays the dispatcher: it calls connectCompleted, sendCompleted and
 * dataReceived by hand, in the order a test wants to try. What the session sends or asks to close
 * lands in FakeContext, and what it reports lands in TestFacade. Since these calls run on the
 * test's own thread, results can be checked right after them.
 */
#include <gtest/gtest.h>

#include "FakeContext.h"
#include "ScriptedChannel.h"
#include "TestFacade.h"
#include "protocol/EncryptionKey.h"
#include "protocol/PacketType.h"
#include "protocol/ProductInfo.h"
#include "protocol/ProfileList.h"
#include "protocol/Protocol.h"
#include "protocol/session/ClientSession.h"
#include "protocol/session/CloseReason.h"
#include "protocol/session/ReceiveBuffer.h"
#include "protocol/session/SendQueueOverflowException.h"
#include "support/DebugCapture.h"

namespace {
// Builds the recorder's hello as wire bytes: the protocol version first, then the profile, product
// and key options. After end() the packet is positioned at its header, so the pointer and
// remaining() cover the whole packet.
std::vector<uint8_t> recorderHello() {
    Packet hello;
    hello.begin(COMMON_MESSAGE_HELLO);
    Protocol::current().write(hello);
    ProfileList profiles;
    profiles.add({1, 0, false});
    ProductInfo product(1, 1008, "SIM", "1");
    const uint8_t salt[4] = {1, 2, 3, 4};
    EncryptionKey key(salt, 0);
    SyncOptionList options(false);
    options.push(&profiles);
    options.push(&product);
    options.push(&key);
    options.write(hello);
    hello.end(true);
    return std::vector<uint8_t>(hello.positionPointer(), hello.positionPointer() + hello.remaining());
}

class ClientSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.setContext(&context);
        session.attach(0);
        // No socket is opened: the fake context accepts the connect as long as it is not free.
        ASSERT_TRUE(session.connect(SocketAddress("127.0.0.1", 9), LoginCredentials("admin", "1234", 0)));
    }
    // The fake context just notes a close request and reports no end, so the state is put back by
    // hand before the session is destroyed.
    void TearDown() override { session.setState(ConnectionState::DISCONNECTED); }
    void feed(const std::vector<uint8_t>& bytes) {
        channel.push(bytes);
        const int32_t n = buffer.fillFrom(channel);
        session.dataReceived(buffer, n);
    }

    TestFacade facade;
    FakeContext context;
    ScriptedChannel channel;
    ReceiveBuffer buffer;
    // Declared last and so destroyed first, while the facade and the context it points to still
    // exist.
    ClientSession session{&facade};
};
} // namespace

TEST_F(ClientSessionTest, HelloThatOvertakesOursIsAnsweredBehindIt) {
    session.connectCompleted();
    ASSERT_EQ(1u, context.queued.size());
    EXPECT_EQ(ClientSession::HELLO_SENDING, session.getLoginState());

    feed(recorderHello()); // before our hello is reported sent
    ASSERT_EQ(2u, context.queued.size());
    EXPECT_EQ(COMMON_MESSAGE_REQUEST_LOGIN, context.queued[1].bytes[3]);
    EXPECT_EQ(ClientSession::LOGIN_SENDING, session.getLoginState());
    // The call does not say which packet was sent, so the session has to go by order. With hello
    // and login request both queued, the first completion must not be taken for the login's.
    session.sendCompleted(); // our hello
    EXPECT_EQ(ClientSession::LOGIN_SENDING, session.getLoginState());
    session.sendCompleted(); // the login request
    EXPECT_EQ(ClientSession::LOGIN_SENT, session.getLoginState());

    feed(wire(COMMON_MESSAGE_RESPONSE_LOGIN, {1, 0, 0, 0, 7, 0, 0, 0}));
    EXPECT_EQ(ClientSession::LOGGED_IN, session.getLoginState());
    EXPECT_EQ(ConnectionState::CONNECTED, session.getState());
    EXPECT_EQ(1u, facade.loggedIn.size());
    EXPECT_EQ(7u, session.getLoginResult().rights);
    EXPECT_TRUE(context.closeReasons.empty());
}

TEST_F(ClientSessionTest, PacketAfterARefusedLoginClosesWithZero) {
    session.connectCompleted();
    session.sendCompleted();
    feed(recorderHello());
    session.sendCompleted();
    // Result 4 is the wrong password: the session asks its context to close and tells the facade
    // of the refusal.
    feed(wire(COMMON_MESSAGE_RESPONSE_LOGIN, {4, 0, 0, 0, 0}));
    EXPECT_EQ(ClientSession::LOGIN_FAILED, session.getLoginState());
    EXPECT_EQ(std::vector<int32_t>{CLOSE_INVALID_PASSWORD}, context.closeReasons);
    EXPECT_EQ(1u, facade.refused.size());

    DebugCapture capture;
    feed(wire(0x0101, {}));
    // No send is outstanding here, so the completion is logged as an assertion error and the state
    // stays as it is.
    session.sendCompleted();
    EXPECT_TRUE(capture.contains("[ClientSession] Invalid State Error, current state is 5\n"));
    EXPECT_TRUE(capture.contains("ClientSession::sendCompleted(const SessionEvent* evt) assertion error"));
    EXPECT_TRUE(facade.dispatched.empty());
}

TEST_F(ClientSessionTest, CloseOfASessionWhoseContextIsFreeIsReportedOnce) {
    // A free context answers false to close and will report no end later, so the session has to
    // report its own.
    context.free = true;
    session.close(CLOSE_USER_REQUEST);
    EXPECT_EQ(ConnectionState::DISCONNECTED, session.getState());
    ASSERT_EQ(1u, facade.closed.size());
    EXPECT_EQ(CLOSE_USER_REQUEST, facade.closed[0].reason);
    session.close(CLOSE_USER_REQUEST);
    EXPECT_EQ(1u, facade.closed.size());
}

TEST_F(ClientSessionTest, SendRefusedByTheContextThrowsOverflow) {
    // Completed before sends are refused, because the session queues its hello in this call.
    session.connectCompleted();
    context.refuseSends = true;
    Packet packet;
    packet.begin(0x0101);
    packet.end(true);
    EXPECT_THROW(session.sendPacket(packet, PRIORITY_NORMAL), SendQueueOverflowException);
}

TEST(ClientSessionBareTest, AnalyzerIsMissingUntilTheConnectionIsMade) {
    TestFacade facade;
    ClientSession session(&facade);
    try {
        session.sendAliveCheck(false);
        // FAIL returns from the test, so the catch below runs just for the exception of the send.
        FAIL();
    } catch (const Exception& exception) {
        EXPECT_STREQ("Null packet analyzer.", exception.getMessage());
    }
    // Without a context the connect is refused and the session stays disconnected.
    EXPECT_FALSE(session.connect(SocketAddress("127.0.0.1", 9), LoginCredentials("a", "b", 0)));
    EXPECT_EQ(ConnectionState::DISCONNECTED, session.getState());
}
