/*
 * Connects a TCP transport, with its protocol engine on top, to a simulated server on the loopback
 * address and checks what is reported through the state callback. A successful connect reports
 * once, and the end of that connection reports once more with a reason, whichever side or time
 * limit caused it. Failed connects report nothing and are seen only in the return value. Losses
 * are noticed on another thread, so those tests wait for the second report before reading it.
 */
#include "CIMSPProtocol.h"
#include "CTcpTransport.h"
#include "StateLog.h"
#include "support/ims/ImsSimulator.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct State {
    int32_t state;
    int32_t reason;
};

// The context is the log given to SetStateCallback, so it must stay alive as long as the transport
// can report.
void RecordState(int32_t state, int32_t reason, void* context) {
    static_cast<EventLog<State>*>(context)->Add({state, reason});
}

// A loopback socket bound to a free port; listening when asked, with the given backlog.
class LoopbackSocket {
public:
    explicit LoopbackSocket(bool listening, int backlog = 16) {
        // The address is left with port 0, which makes the system choose a free port on bind;
        // getsockname then reads back which one it was.
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        if (listening)
            ::listen(_fd, backlog);
    }
    ~LoopbackSocket() { ::close(_fd); }
    int port() const { return _port; }

private:
    int _fd;
    int _port;
};

class TransportTest : public ::testing::Test {
protected:
    // The callback is set before any test body runs, so the first connect is already recorded.
    TransportTest() { transport.SetStateCallback(&RecordState, &states); }

    // The log outlives the transport, whose destruction may still report.
    EventLog<State> states;
    ims::ImsSimulator server;
    CIMSPProtocol protocol;
    // Members are destroyed in reverse order, so the transport goes first, while the engine it
    // refers to still exists.
    CTcpTransport transport{protocol};
};

TEST_F(TransportTest, ConnectsReportsOnceAndResetsOnLogoff) {
    ASSERT_EQ(0, transport.Connect(u"127.0.0.1", server.port()));
    EXPECT_TRUE(transport.IsConnected());
    // Connecting again keeps the connection, its address and its port.
    EXPECT_EQ(0, transport.Connect(u"127.0.0.2", 1));
    EXPECT_EQ(u"127.0.0.1", transport.GetAddress());
    EXPECT_EQ(server.port(), transport.GetPort());
    EXPECT_EQ(200, protocol.KeepAlive());

    transport.Disconnect(true, DISCONNECT_LOGOFF);
    // A second disconnect finds nothing to close and adds no report, so the count below stays at
    // 2.
    transport.Disconnect(true, DISCONNECT_LOGOFF);
    ASSERT_EQ(2u, states.Count());
    EXPECT_EQ(CONNECTION_CONNECTED, states.All()[0].state);
    EXPECT_EQ(CONNECTION_DISCONNECTED, states.All()[1].state);
    EXPECT_EQ(DISCONNECT_LOGOFF, states.All()[1].reason);
    // The close resets the connection rather than ending it in order.
    EXPECT_TRUE(server.waitFor([&] { return server.resets() == 1; }));
    EXPECT_EQ(0, server.orderlyCloses());
    EXPECT_FALSE(transport.IsConnected());
}

TEST_F(TransportTest, FailedConnectsReportNothing) {
    // The temporary socket is closed again at the end of this statement. It serves only to find a
    // port where nobody listens, so that the connect is refused at once.
    const int refusing = LoopbackSocket(false).port();
    EXPECT_EQ(10061, transport.Connect(u"127.0.0.1", refusing));
    EXPECT_NE(0, transport.Connect(u"localhost", server.port())); // names are not resolved
    EXPECT_NE(0, transport.Connect(u"", server.port()));
    EXPECT_FALSE(transport.IsConnected());
    EXPECT_EQ(0u, states.Count());
    EXPECT_EQ(0, server.connections());
}

TEST_F(TransportTest, ConnectWaitsItsTimeOutInMilliseconds) {
    // A listener whose queue is full drops further connection requests unanswered.
    LoopbackSocket full(true, 0);
    // The engines are declared before the transports that refer to them and so are destroyed after
    // them. Both lists keep their entries until the end, because closing an earlier connection
    // could free a place in the queue.
    std::vector<std::unique_ptr<CIMSPProtocol>> engines;
    std::vector<std::unique_ptr<CTcpTransport>> fillers;
    int32_t result = 0;
    std::chrono::milliseconds waited{};
    // How many connections fit the queue depends on the system, so the loop connects until one
    // attempt fails, at most eight times. The time is taken anew for each, which leaves the
    // duration of the failed attempt in waited.
    for (int i = 0; i < 8 && result == 0; ++i) {
        engines.push_back(std::make_unique<CIMSPProtocol>());
        fillers.push_back(std::make_unique<CTcpTransport>(*engines.back()));
        fillers.back()->SetConnectTimeout(700);
        const auto start = std::chrono::steady_clock::now();
        result = fillers.back()->Connect(u"127.0.0.1", full.port());
        waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
    EXPECT_EQ(CTcpTransport::kTimedOut, result);
    // The limit was 700; the 50 ms of slack allow for coarse timers, while a limit taken as
    // seconds or microseconds would miss its mark clearly.
    EXPECT_GE(waited.count(), 650);
}

TEST_F(TransportTest, ServerCloseReportsReasonTwo) {
    ASSERT_EQ(0, transport.Connect(u"127.0.0.1", server.port()));
    // A client's connect can succeed before the server has accepted the connection, so the test
    // waits until the server knows of it before stopping it.
    ASSERT_TRUE(server.waitFor([&] { return server.connections() == 1; }));
    server.stop();
    ASSERT_TRUE(states.WaitForCount(2));
    EXPECT_EQ(DISCONNECT_CLOSED_BY_SERVER, states.All()[1].reason);
    EXPECT_FALSE(transport.IsConnected());
}

TEST_F(TransportTest, ReceiveTimeOutReportsReasonFour) {
    // No request is sent, so silence alone on an open connection is enough to end it once the
    // limit has passed.
    transport.SetSendReceiveTimeout(300);
    ASSERT_EQ(0, transport.Connect(u"127.0.0.1", server.port()));
    ASSERT_TRUE(states.WaitForCount(2));
    EXPECT_EQ(DISCONNECT_NO_ANSWER, states.All()[1].reason);
}

TEST_F(TransportTest, UnansweredRequestReportsReasonFour) {
    server.setMisbehaviour("KeepAlive", ims::Misbehaviour::Silence);
    protocol.SetResponseTimeLimit(300);
    ASSERT_EQ(0, transport.Connect(u"127.0.0.1", server.port()));
    EXPECT_EQ(CIMSPProtocol::kNoAnswer, protocol.KeepAlive());
    ASSERT_TRUE(states.WaitForCount(2));
    EXPECT_EQ(DISCONNECT_NO_ANSWER, states.All()[1].reason);
    // The failed request and the closing that follows are one loss: the connect and a single
    // disconnect are all that is reported.
    EXPECT_EQ(2u, states.Count());
}

TEST_F(TransportTest, ReconnectsAfterALoss) {
    ASSERT_EQ(0, transport.Connect(u"127.0.0.1", server.port()));
    ASSERT_TRUE(server.waitFor([&] { return server.connections() == 1; }));
    server.stop();
    ASSERT_TRUE(states.WaitForCount(2));
    server.start();
    ASSERT_EQ(0, transport.Connect(u"127.0.0.1", server.port()));
    EXPECT_EQ(200, protocol.KeepAlive());
    // Connected, lost and connected again: the same transport and engine serve the new connection
    // without being rebuilt.
    EXPECT_EQ(3u, states.Count());
}

} // namespace
