/*
 * Runs SocketChannel against real TCP connections on the loopback interface and checks it from
 * outside, with direct system calls on its descriptor and with the bytes or end of stream seen at
 * the peer. Most tests build a Connection, act on its channel and look at its server end. A failed
 * transfer answers -1, while a failed connect throws. Expected error codes are Winsock numbers,
 * although the calls underneath are POSIX ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "LoopbackPeer.h"
#include "basekit/ByteBuffer.h"
#include "basekit/socket/SocketAddressException.h"
#include "basekit/socket/SocketChannel.h"
#include "basekit/socket/SocketException.h"

namespace {
int receiveBufferSize(SocketHandle socket) {
    int size = 0;
    socklen_t length = sizeof size;
    ::getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, &length);
    return size;
}

// A channel connected to a loopback listener, with the listener's end of the connection.
struct Connection {
    // One thread can serve both ends because the kernel completes the handshake from the listen
    // queue, so connect returns before accept is called.
    Connection() {
        channel.open();
        connected = channel.connect(SocketAddress("127.0.0.1", listener.port()));
        server = listener.accept();
    }
    LoopbackListener listener;
    SocketChannel channel;
    bool connected = false;
    PeerSocket server;
};
} // namespace

TEST(SocketChannelTest, ConnectRecordsBothAddresses) {
    Connection c;
    EXPECT_TRUE(c.connected);
    EXPECT_TRUE(c.channel.isConnected());
    EXPECT_TRUE(c.channel.isOpen());
    EXPECT_TRUE(::fcntl(c.channel.getSocket(), F_GETFD) & FD_CLOEXEC);

    const SocketAddress& remote = c.channel.getRemoteAddress();
    EXPECT_STREQ(remote.getIpAddress(), "127.0.0.1");
    EXPECT_STREQ(remote.getHostName(), "Unknown");
    EXPECT_EQ(remote.getPort(), c.listener.port());
    // The channel was never bound, so the kernel picked the local port. It is asked for here, and
    // ntohs turns it from network to host byte order for the comparison.
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(c.channel.getSocket(), reinterpret_cast<sockaddr*>(&local), &length);
    EXPECT_EQ(c.channel.getLocalAddress().getPort(), ntohs(local.sin_port));
    EXPECT_STREQ(c.channel.getLocalAddress().getIpAddress(), "127.0.0.1");
}

TEST(SocketChannelTest, ConnectDoublesTheReceiveBufferAndConnectPlainDoesNot) {
    LoopbackListener listener;
    SocketChannel plain;
    plain.open();
    const int before = receiveBufferSize(plain.getSocket());
    ASSERT_TRUE(plain.connectPlain(SocketAddress("127.0.0.1", listener.port())));
    EXPECT_EQ(receiveBufferSize(plain.getSocket()), before);

    SocketChannel doubled;
    doubled.open();
    ASSERT_TRUE(doubled.connect(SocketAddress("127.0.0.1", listener.port())));
    // Checks for growth, not an exact factor, because the kernel may adjust or cap the requested
    // size.
    EXPECT_GT(receiveBufferSize(doubled.getSocket()), before);
}

TEST(SocketChannelTest, ReadAndWriteThroughByteBuffers) {
    Connection c;
    ByteBuffer out(8);
    out.putBytes("abcdef", 6);
    // Moves the limit to the 6 bytes put and the position back to 0, so write sends 6 bytes and
    // not the capacity of 8.
    out.flip();
    EXPECT_EQ(c.channel.write(out), 6);
    EXPECT_EQ(out.position(), 6);
    EXPECT_EQ(c.server.receive(6), "abcdef");

    c.server.sendAll("0123456789");
    ByteBuffer in(16);
    // Position 2 and limit 6 leave room for 6 - 2 = 4 bytes, so read takes 4 of the 10 sent and
    // the rest stays in the socket for readRaw.
    in.setPosition(2);
    in.setLimit(6);
    ASSERT_TRUE(waitReadable(c.channel.getSocket(), 5000));
    EXPECT_EQ(c.channel.read(in), 4);
    EXPECT_EQ(in.position(), 6);
    EXPECT_EQ(std::memcmp(in.positionPointer() - 4, "0123", 4), 0);

    char raw[16] = {};
    EXPECT_EQ(c.channel.readRaw(raw, sizeof raw), 6);
    EXPECT_EQ(std::string(raw, 6), "456789");
}

TEST(SocketChannelTest, ReadAfterThePeerClosedAnswersZeroAndKeepsThePosition) {
    Connection c;
    c.server.close();
    ByteBuffer in(16);
    in.setPosition(3);
    // The read blocks until the peer's close arrives. 0 means end of stream, which callers must
    // tell apart from the -1 of an error.
    EXPECT_EQ(c.channel.read(in), 0);
    EXPECT_EQ(in.position(), 3);
}

TEST(SocketChannelTest, FailuresAnswerMinusOneWithTheErrorInLastError) {
    Connection c;
    // Without this the read below would block, as the peer sends nothing.
    SocketApiWrapper::configureBlocking(c.channel.getSocket(), false);
    char raw[4];
    EXPECT_EQ(c.channel.readRaw(raw, sizeof raw), -1);
    EXPECT_EQ(SocketApiWrapper::lastError(), 10035);

    SocketChannel closed;
    ByteBuffer buffer(4);
    EXPECT_EQ(closed.write(buffer), -1);
    EXPECT_EQ(closed.read(buffer), -1);
    EXPECT_EQ(buffer.position(), 0);
}

TEST(SocketChannelTest, GatheredSendTakesAtMost1024Pieces) {
    Connection c;
    // One gathered system call on Linux accepts at most 1024 pieces, so of 1500 one-byte pieces
    // 1500 - 1024 = 476 stay unsent and the caller has to send them in another call.
    std::vector<uint8_t> bytes(1500);
    std::vector<iovec> pieces(1500);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7);
        pieces[i] = iovec{&bytes[i], 1};
    }
    EXPECT_EQ(c.channel.writeGathered(pieces), 1024);
    const std::string received = c.server.receive(1024);
    ASSERT_EQ(received.size(), 1024u);
    EXPECT_EQ(std::memcmp(received.data(), bytes.data(), 1024), 0);
    EXPECT_FALSE(c.server.readable(50));

    // Pieces of different lengths go out in order in one call.
    const char head[] = "head-", body[] = "body";
    const iovec two[] = {{const_cast<char*>(head), 5}, {const_cast<char*>(body), 4}};
    EXPECT_EQ(c.channel.writeGathered(two), 9);
    EXPECT_EQ(c.server.receive(9), "head-body");
}

TEST(SocketChannelTest, RefusedConnectThrowsAndTryConnectAnswersFalse) {
    const LoopbackListener closedPort(false);
    SocketChannel channel;
    channel.open();
    try {
        channel.connect(SocketAddress("127.0.0.1", closedPort.port()));
        FAIL() << "no exception";
    } catch (const SocketException& exception) {
        EXPECT_EQ(exception.getCode(), 10061);
    }
    EXPECT_FALSE(channel.isConnected());

    // tryConnect needs a usable socket again after the failed connect; it reports the same refusal
    // as false instead of throwing.
    channel.open();
    EXPECT_FALSE(channel.tryConnect(channel.getSocket(), closedPort.address()));
    EXPECT_THROW(channel.connect(SocketAddress()), SocketAddressException);
}

TEST(SocketChannelTest, CloseAndReopenResetTheChannel) {
    Connection c;
    // Opening an already connected channel drops the old connection. The new descriptor is not
    // compared with the old number, which the kernel may hand out again.
    c.channel.open();
    EXPECT_NE(c.channel.getSocket(), -1);
    EXPECT_FALSE(c.channel.isConnected());
    EXPECT_TRUE(c.server.readable(5000)); // the old connection was closed
    char byte;
    // 0 from recv is the end of the stream; the readable check above keeps a connection left open
    // from going unnoticed.
    EXPECT_EQ(::recv(c.server.fd(), &byte, 1, 0), 0);

    c.channel.close();
    EXPECT_FALSE(c.channel.isOpen());
    EXPECT_EQ(c.channel.getSocket(), -1);
    EXPECT_TRUE(c.channel.getRemoteAddress().isUnresolved());
    EXPECT_TRUE(c.channel.getLocalAddress().isUnresolved());
    c.channel.close(); // closing a closed channel does nothing
}

TEST(SocketChannelTest, DestroyingAnOpenChannelClosesItsSocket) {
    LoopbackListener listener;
    PeerSocket server;
    {
        SocketChannel channel;
        channel.open();
        ASSERT_TRUE(channel.connect(SocketAddress("127.0.0.1", listener.port())));
        server = listener.accept();
    }
    ASSERT_TRUE(server.readable(5000));
    char byte;
    EXPECT_EQ(::recv(server.fd(), &byte, 1, 0), 0);
}

TEST(SocketChannelTest, AcceptedSocketIsAdoptedWithItsAddresses) {
    LoopbackListener listener;
    SocketChannel client;
    client.open();
    ASSERT_TRUE(client.connect(SocketAddress("127.0.0.1", listener.port())));

    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    ASSERT_TRUE(waitReadable(listener.fd(), 5000));
    // Accepted by hand rather than through listener.accept() because the channel needs the peer's
    // address as well as the descriptor.
    const int socket = ::accept4(listener.fd(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    SocketChannel accepted;
    accepted.accepted(socket, peer);
    EXPECT_EQ(accepted.getSocket(), socket);
    EXPECT_EQ(accepted.getRemoteAddress().getPort(), client.getLocalAddress().getPort());
    EXPECT_EQ(accepted.getLocalAddress().getPort(), listener.port());

    ByteBuffer out(1);
    out.put('X');
    out.flip();
    EXPECT_EQ(accepted.write(out), 1);
    char byte = 0;
    EXPECT_EQ(client.readRaw(&byte, 1), 1);
    EXPECT_EQ(byte, 'X');

    // A descriptor of -1 throws, and the connection adopted before is no longer open afterwards.
    EXPECT_THROW(accepted.accepted(-1, peer), SocketException);
    EXPECT_FALSE(accepted.isOpen());
}

TEST(SocketChannelTest, ShutdownOutputEndsTheStreamForThePeer) {
    Connection c;
    ByteBuffer out(4);
    out.putBytes("last", 4);
    out.flip();
    c.channel.write(out);
    c.channel.shutdownOutput();
    // Asks for 5 bytes when 4 were sent, so receive has to run on to the end of the stream.
    EXPECT_EQ(c.server.receive(5), "last"); // then the end of the stream

    SocketChannel closed;
    EXPECT_THROW(closed.shutdownOutput(), SocketException);
}
