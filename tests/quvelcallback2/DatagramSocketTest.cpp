#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>

#include "basekit/socket/SocketAddress.h"
#include "basekit/socket/SocketApiWrapper.h"
#include "quvelcallback2/networkkit/socket/DatagramSocket.h"
#include "support/recorder/EventSender.h"

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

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
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 5s);
    EXPECT_TRUE(socket.isBlocking());

    EventSender sender("127.0.0.2");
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
    EXPECT_EQ(received, -1);
}
