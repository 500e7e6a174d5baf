/*
 * Checks the dispatcher's connect and idle time-outs over loopback sockets, jumping an offset
 * clock past a limit instead of waiting it out. FullListener plays the silent peer: filled, it
 * leaves a new connect pending; unfilled, the kernel completes the connect but nobody answers.
 * Each test sets its limit before connecting, and the short real waits only give the dispatcher
 * time to react.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "ClientHarness.h"
#include "protocol/session/CloseReason.h"
#include "support/recorder/RecorderSimulator.h"

namespace {
// A loopback listener that never accepts: once its queue is full, further connects stay under way.
class FullListener {
public:
    FullListener() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // sin_port stays zero, so bind picks a free port, which getsockname then reads back into
        // port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_listener, 0);
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~FullListener() {
        for (int s : _fillers) {
            ::close(s);
        }
        ::close(_listener);
    }
    // Connects until one connect stays pending.
    bool fill() {
        for (int i = 0; i < 16; ++i) {
            // Non-blocking, so connect returns at once and poll can tell a finished connect from a
            // pending one.
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port);
            ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
            // Kept open even when it connected: the held sockets are what occupies the queue until
            // the destructor closes them.
            _fillers.push_back(s);
            pollfd done{s, POLLOUT, 0};
            // Zero means 200 ms passed without the connect finishing or failing, so the queue
            // takes no more.
            if (::poll(&done, 1, 200) == 0) {
                return true;
            }
        }
        return false;
    }

    uint16_t port = 0;

private:
    int _listener = -1;
    std::vector<int> _fillers;
};
} // namespace

TEST(TimeoutTest, ConnectTimeOutFiresUnderTrafficOnOtherSessions) {
    FullListener silent;
    ASSERT_TRUE(silent.fill());
    OffsetClock clock;
    RecorderSimulator recorder;
    ClientHarness client(2);
    client.dispatcher.setConnectTimeout(10);
    client.facade.keepBodies = false;
    ASSERT_TRUE(client.connect(0, recorder.port()));
    ASSERT_TRUE(client.facade.waitForLogin());
    recorder.connection(0)->startStream(0x0101, 4096, 1 << 30); // keeps every round busy
    ASSERT_TRUE(client.facade.waitUntil([&] { return client.facade.packetCount.load() > 100; }));
    ASSERT_TRUE(client.connect(1, silent.port));
    // The clock has not moved yet, so a close seen here would come too early.
    EXPECT_FALSE(client.facade.waitUntil([&] { return !client.facade.closed.empty(); },
                                         std::chrono::milliseconds(200)));
    // The limit of 10 is in seconds and the clock moves in milliseconds: 10001 is one past 10000.
    clock.advance(10001);
    ASSERT_TRUE(client.facade.waitForClose());
    EXPECT_EQ(std::vector<int32_t>{CLOSE_HOST_NOT_FOUND}, client.facade.reasonsOf(client.session(1)));
    EXPECT_TRUE(client.facade.reasonsOf(client.session(0)).empty());
    recorder.connection(0)->close();
}

TEST(TimeoutTest, IdleConnectionWithoutAPacketIsClosed) {
    FullListener silent; // accepts in the kernel, never answers
    OffsetClock clock;
    ClientHarness client;
    client.dispatcher.setIdleTimeout(5);
    // fill() is not called here, so this connect completes and the idle limit applies, not the
    // connect limit.
    ASSERT_TRUE(client.connect(0, silent.port));
    ASSERT_TRUE(client.facade.waitUntil([&] { return !client.facade.connected.empty(); }));
    clock.advance(5001);
    ASSERT_TRUE(client.facade.waitForClose());
    EXPECT_EQ(std::vector<int32_t>{CLOSE_INVALID_HEADER}, client.facade.reasonsOf(client.session(0)));
}

TEST(TimeoutTest, LoggedInSessionIsNotIdle) {
    OffsetClock clock;
    RecorderSimulator recorder;
    ClientHarness client;
    client.dispatcher.setIdleTimeout(5);
    ASSERT_TRUE(client.connect(0, recorder.port()));
    ASSERT_TRUE(client.facade.waitForLogin());
    // 6000 ms is past the 5 second limit, so only the login keeps this session open during the
    // wait below.
    clock.advance(6000);
    EXPECT_FALSE(client.facade.waitUntil([&] { return !client.facade.closed.empty(); },
                                         std::chrono::milliseconds(300)));
}
