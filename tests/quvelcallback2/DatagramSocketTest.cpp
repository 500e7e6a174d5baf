/*
 * Runs DatagramSocket against real loopback traffic and the clock. Each socket that is opened is
 * bound to port 0, so the system picks a free port, which portOf reads back for the EventSender
 * objects, whose loopback addresses tell the senders apart. The single and the batched read are
 * both checked for content, sender and the wait of about a second when nothing arrives. Because of
 * those waits the tests take real time.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>

#include "basekit/socket/SocketAddress.h"
#include "basekit/socket/SocketApiWrapper.h"
#include "quvelcallback2/networkkit/socket/DatagramBatch.h"
#include "quvelcallback2/networkkit/socket/DatagramSocket.h"
#include "support/recorder/EventSender.h"

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Asks the system for the bound address, since binding to port 0 leaves the number to it. The port
// comes in network byte order, hence ntohs; the socket must be bound first.
uint16_t portOf(const DatagramSocket& socket) {
    sockaddr_in address{};
    SocketApiWrapper::getSocketName(socket.getSocket(), address);
    return ntohs(address.sin_port);
}
} // namespace

TEST(DatagramSocketTest, ABlockingSocketWaitsAtMostASecondAndStaysBlocking) {
    DatagramSocket socket;
    EXPECT_FALSE(socket.isOpen());
    EXPECT_TRUE(socket.isBlocking());
    socket.open();
    socket.bind(0);
    EXPECT_TRUE(socket.isBound());
    EXPECT_TRUE(socket.isBlocking());

    char buffer[16];
    SocketAddress from;
    int32_t received = -1;
    const auto started = Clock::now();
    EXPECT_FALSE(socket.receiveFrom(buffer, sizeof buffer, from, received));
    const auto waited = Clock::now() - started;
    // The bounds are loose on purpose of timing: 900 ms allows for a timer that fires slightly
    // early, 5 s for a busy machine.
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 5s);
    EXPECT_TRUE(socket.isBlocking());

    EventSender sender("127.0.0.2");
    // The explicit length of 5 keeps the zero byte inside the text; without it the string would
    // end after "abc".
    ASSERT_TRUE(sender.send(portOf(socket), std::string("abc\0d", 5)));
    ASSERT_TRUE(socket.receiveFrom(buffer, sizeof buffer, from, received));
    EXPECT_EQ(received, 5);
    EXPECT_EQ(std::string(buffer, 5), std::string("abc\0d", 5));
    EXPECT_STREQ(from.getIpAddress(), "127.0.0.2");
    EXPECT_STREQ(from.getHostName(), "Unknown");
    EXPECT_TRUE(socket.isBlocking());

    socket.close();
    EXPECT_FALSE(socket.isOpen());
    EXPECT_FALSE(socket.isBound());
    EXPECT_TRUE(socket.isBlocking());
}

TEST(DatagramSocketTest, AClosedSocketWaitsTheSecondOut) {
    DatagramSocket socket;
    char buffer[16];
    SocketAddress from;
    int32_t received = -1;
    const auto started = Clock::now();
    EXPECT_FALSE(socket.receiveFrom(buffer, sizeof buffer, from, received));
    EXPECT_GE(Clock::now() - started, 900ms);
    // A failed read leaves the caller's count as it was, here the -1 set above.
    EXPECT_EQ(received, -1);
}

// What waits is read in one call, up to the batch's room, each datagram with its own length and sender; one
// too large for its place is marked and cut, the others are whole.
TEST(DatagramSocketTest, ABatchTakesWhatWaitsInOneRead) {
    DatagramSocket socket;
    socket.open();
    socket.bind(0);
    EventSender first("127.0.0.2");
    EventSender second("127.0.0.3");
    ASSERT_TRUE(first.send(portOf(socket), "one"));
    ASSERT_TRUE(second.send(portOf(socket), std::string("tw\0o", 4)));
    ASSERT_TRUE(first.send(portOf(socket), "far too large"));
    ASSERT_TRUE(second.send(portOf(socket), ""));
    ASSERT_TRUE(first.send(portOf(socket), "five"));

    // Four places of 8 bytes each for five waiting datagrams, so the batch fills up and "five"
    // stays queued in the socket.
    DatagramBatch batch(4, 8);
    ASSERT_TRUE(socket.receiveMany(batch));
    ASSERT_EQ(batch.count(), 4);
    EXPECT_EQ(std::string(batch.data(0), batch.length(0)), "one");
    EXPECT_STREQ(batch.sender(0).getIpAddress(), "127.0.0.2");
    EXPECT_EQ(std::string(batch.data(1), batch.length(1)), std::string("tw\0o", 4));
    EXPECT_STREQ(batch.sender(1).getIpAddress(), "127.0.0.3");
    EXPECT_TRUE(batch.tooLarge(2));
    // The text sent has 13 bytes; the first 8 fit, and length reports the kept bytes rather than
    // the sent ones.
    EXPECT_EQ(std::string(batch.data(2), batch.length(2)), "far too ");
    EXPECT_FALSE(batch.tooLarge(3));
    // An empty datagram still takes a place of its own, with length 0.
    EXPECT_EQ(batch.length(3), 0);
    for (int32_t i : {0, 1, 3}) {
        EXPECT_FALSE(batch.tooLarge(i)) << i;
    }

    // The same batch is used again: its count drops from 4 to 1, so nothing of the first read is
    // left over.
    ASSERT_TRUE(socket.receiveMany(batch));
    ASSERT_EQ(batch.count(), 1);
    EXPECT_EQ(std::string(batch.data(0), batch.length(0)), "five");

    const auto started = Clock::now();
    EXPECT_FALSE(socket.receiveMany(batch));
    EXPECT_GE(Clock::now() - started, 900ms);
    // A read that times out also resets the count, so rows of an earlier read cannot be taken for
    // new ones.
    EXPECT_EQ(batch.count(), 0);
}
