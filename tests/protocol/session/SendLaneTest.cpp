/*
 * Checks the order in which queued packets leave and the limits of a single lane. The socket tests
 * queue runs of one letter through SessionContextImpl::send(), let writeChannel() push them into a
 * real loopback connection and look at the runs the peer received. Priority 0 is the urgent lane
 * and priority 1 the normal one. The last test works on a SendLane directly, without a socket.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "protocol/session/NonBlockingSocketChannel.h"
#include "protocol/session/ReceiveBuffer.h"
#include "protocol/session/SendQueue.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionContextImpl.h"

namespace {
// Ignores every event but sendCompleted(), which the tests expect once for each packet that has
// gone out in full.
class CountingSession : public Session {
public:
    void setContext(SessionContext*) override {}
    void connectCompleted() override {}
    void connectFailed(int32_t) override {}
    void connectionClosed(int32_t) override {}
    void sendCompleted() override { ++completed; }
    void dataReceived(ReceiveBuffer&, int32_t) override {}
    std::atomic<int32_t> completed{0};
};

// A context bound to a connected non-blocking channel with small socket buffers, and the peer's socket,
// drained on demand.
class SendLaneOnSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Small buffers on both ends make a large packet stop partway. The receive size is set on
        // the listener because the accepted socket takes it over from there.
        const int small = 4096;
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        // The port stays 0, so the system picks a free one, and getsockname() reads it back for
        // the connect.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
        ASSERT_EQ(0, ::listen(listener, 1));
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        channel.open();
        ::setsockopt(channel.getSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        channel.connectPlain(SocketAddress("127.0.0.1", ntohs(address.sin_port)));
        _peer = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        // The connect does not block, so writability is awaited for up to two seconds before the
        // context is bound to the channel.
        pollfd ready{channel.getSocket(), POLLOUT, 0};
        ASSERT_EQ(1, ::poll(&ready, 1, 2000));
        context.bind(&channel, nullptr, &session);
    }
    void TearDown() override {
        // The context lets go of the channel before the peer's socket is closed.
        context.release();
        ::close(_peer);
    }

    // The string ends with this call, so the tests rely on send() having copied the bytes by the
    // time it returns.
    void queue(char fill, int32_t size, int32_t priority) {
        std::string bytes(static_cast<size_t>(size), fill);
        const void* piece = bytes.data();
        ASSERT_TRUE(context.send(&piece, &size, 1, priority));
    }
    // Writes until the lanes are empty while the peer reads everything; answers what the peer got.
    std::string flush() {
        std::string got;
        std::atomic<bool> done{false};
        // The peer has to read at the same time: with buffers this small, unread data would soon
        // block the connection and the write loop would never finish.
        std::thread reader([&] {
            char chunk[65536];
            for (;;) {
                pollfd readable{_peer, POLLIN, 0};
                if (::poll(&readable, 1, 20) == 0) {
                    // The reader stops only when writing is over and 20 ms have passed without
                    // data, so bytes still on their way are collected first.
                    if (done) {
                        return;
                    }
                    continue;
                }
                const ssize_t n = ::recv(_peer, chunk, sizeof chunk, 0);
                if (n <= 0) {
                    return;
                }
                got.append(chunk, static_cast<size_t>(n));
            }
        });
        // The WRITE flag stands as long as something is queued, so it serves as the loop's
        // condition.
        while (context.hasFlag(SessionContextImpl::WRITE)) {
            pollfd writable{channel.getSocket(), POLLOUT, 0};
            ::poll(&writable, 1, 100);
            context.writeChannel();
        }
        done = true;
        // The string is touched by the reader alone until this join, so it needs no lock.
        reader.join();
        return got;
    }

    // The context is declared last and so destroyed first, before the channel and session it was
    // bound to.
    NonBlockingSocketChannel channel;
    CountingSession session;
    SessionContextImpl context;

private:
    int _peer = -1;
};

// The runs of equal characters in a stream, as (character, length).
std::vector<std::pair<char, size_t>> runs(const std::string& stream) {
    std::vector<std::pair<char, size_t>> out;
    for (char c : stream) {
        // "UUAAA" becomes (U, 2), (A, 3). Neighbouring packets of the same letter would merge into
        // one run, so the tests give neighbours different letters.
        if (out.empty() || out.back().first != c) {
            out.emplace_back(c, 0);
        }
        ++out.back().second;
    }
    return out;
}
} // namespace

TEST_F(SendLaneOnSocketTest, UrgentOvertakesNormalPacketsThatHaveNotStarted) {
    queue('A', 100, 1);
    queue('B', 50, 1);
    queue('U', 12, 0);
    EXPECT_EQ((std::vector<std::pair<char, size_t>>{{'U', 12}, {'A', 100}, {'B', 50}}), runs(flush()));
    EXPECT_EQ(3, session.completed);
    EXPECT_FALSE(context.hasFlag(SessionContextImpl::WRITE));
}

TEST_F(SendLaneOnSocketTest, PartlySentPacketFinishesBeforeAnUrgentOne) {
    queue('N', 1000000, 1);
    ASSERT_TRUE(context.writeChannel()); // the small buffers take only a part
    // No completion yet, so the packet is still in progress when the urgent one is queued; the
    // urgent one may pass M but not N.
    ASSERT_EQ(0, session.completed);
    queue('U', 12, 0);
    queue('M', 3000, 1);
    EXPECT_EQ((std::vector<std::pair<char, size_t>>{{'N', 1000000}, {'U', 12}, {'M', 3000}}), runs(flush()));
    EXPECT_EQ(3, session.completed);
}

TEST_F(SendLaneOnSocketTest, ManyPacketsOfBothLanesAreNeverInterleaved) {
    // 1000 normal packets of 700 bytes and urgent ones in between, each packet a run of its own letter.
    std::string expectedNormal;
    for (int32_t i = 0; i < 1000; ++i) {
        const char letter = static_cast<char>('a' + i % 26);
        queue(letter, 700, 1);
        // True for i = 50, 150 up to 950, ten times, which gives 10 * 12 = 120 urgent bytes and
        // 1010 completions in all.
        if (i % 100 == 50) {
            // Writing first can leave a normal packet half sent, the situation in which an urgent
            // one might cut in.
            context.writeChannel();
            queue('#', 12, 0);
        }
    }
    size_t urgent = 0;
    size_t normal = 0;
    for (const auto& [c, length] : runs(flush())) {
        if (c == '#') {
            urgent += length;
        } else {
            // An urgent packet inside a normal one would split its run, say into 300 and 400, and
            // neither is a multiple of 700.
            EXPECT_EQ(0u, length % 700) << c; // a packet is only ever followed by a whole packet
            normal += length;
        }
    }
    EXPECT_EQ(120u, urgent);
    EXPECT_EQ(700000u, normal);
    EXPECT_EQ(1010, session.completed);
}

TEST(SendLaneTest, SegmentsAndRingBoundTheLane) {
    SendLane lane(64);
    const char bytes[60] = {};
    const void* piece = bytes;
    const int32_t n = 60;
    EXPECT_TRUE(lane.put(&piece, &n, 1, 0));
    EXPECT_FALSE(lane.put(&piece, &n, 1, 0)); // no ring space left
    // consume() takes bytes and answers how many packets that finished: 59 of 60 finish none, the
    // last one finishes it.
    EXPECT_EQ(0, lane.consume(59));
    EXPECT_TRUE(lane.segment(0).partial);
    EXPECT_EQ(1, lane.segment(0).remaining);
    EXPECT_EQ(1, lane.consume(1));
    EXPECT_TRUE(lane.isEmpty());

    // A ring of 1 MiB with one-byte packets, so the packet limit is reached long before the space
    // runs out.
    SendLane many(1048576);
    const int32_t one = 1;
    for (int32_t i = 0; i < SendLane::kMaxPackets; ++i) {
        ASSERT_TRUE(many.put(&piece, &one, 1, 0));
    }
    EXPECT_FALSE(many.put(&piece, &one, 1, 0)); // the 1025th, with ring space to spare
    EXPECT_EQ(3, many.consume(3));
    // Three bytes finished three one-byte packets, leaving 1024 - 3.
    EXPECT_EQ(1021, many.packetCount());
}
