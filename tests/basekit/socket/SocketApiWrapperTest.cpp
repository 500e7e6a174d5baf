/*
 * Exercises the static socket wrapper on real loopback sockets, with a LoopbackListener or
 * PeerSocket as the independent other end. Wrapper sockets are held in an OwnedSocket, so they are
 * closed even when a check ends the test early. Failures are expected as exceptions carrying the
 * library's own error numbers rather than errno values, for example 10061 where the system reports
 * ECONNREFUSED; codeOf() turns such an exception into a plain number to compare. Non-blocking
 * tests wait with poll before looking at the outcome.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <netdb.h>
#include <poll.h>
#include <string>

#include "LoopbackPeer.h"
#include "basekit/socket/SocketAddress.h"
#include "basekit/socket/SocketAddressException.h"
#include "basekit/socket/SocketApiWrapper.h"
#include "basekit/socket/SocketException.h"
#include "platform/sys/SocketError.h"

namespace {
// A socket from the wrapper, closed at the end of the test.
struct OwnedSocket {
    explicit OwnedSocket(SocketHandle socket) : handle(socket) {}
    // A copy would close the same descriptor a second time, by when it might belong to another
    // socket.
    OwnedSocket(const OwnedSocket&) = delete;
    OwnedSocket& operator=(const OwnedSocket&) = delete;
    ~OwnedSocket() {
        // A handle that was never valid is skipped.
        if (handle >= 0) {
            ::close(handle);
        }
    }
    SocketHandle handle;
};

// Returns 0 when the call throws nothing, so comparing with 0 means success. Only SocketException
// is caught; an exception of an unrelated type passes through and fails the test.
int32_t codeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const SocketException& exception) {
        return exception.getCode();
    }
    return 0;
}
} // namespace

TEST(SocketApiWrapperTest, SocketsAreCloseOnExec) {
    // Sockets must still be obtainable after a cleanup.
    SocketApiWrapper::cleanup();
    OwnedSocket tcp(SocketApiWrapper::createTcpSocket());
    OwnedSocket udp(SocketApiWrapper::createUdpSocket());
    ASSERT_FALSE(SocketApiWrapper::isInvalid(tcp.handle));
    ASSERT_FALSE(SocketApiWrapper::isInvalid(udp.handle));
    // With this flag the descriptor does not pass to a program started by exec.
    EXPECT_TRUE(::fcntl(tcp.handle, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(::fcntl(udp.handle, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(SocketApiWrapper::isInvalid(-1));
}

TEST(SocketApiWrapperTest, ConnectSendAndReceiveOverLoopback) {
    LoopbackListener listener;
    OwnedSocket client(SocketApiWrapper::createTcpSocket());
    EXPECT_TRUE(SocketApiWrapper::connect(client.handle, "127.0.0.1", listener.port()));
    // The system completes the connection from the listener's queue, so connect has already
    // returned before anything accepts and no second thread is needed.
    PeerSocket server = listener.accept();

    EXPECT_EQ(SocketApiWrapper::send(client.handle, "hello", 5), 5);
    EXPECT_EQ(server.receive(5), "hello");

    server.sendAll("reply");
    char array[16] = {};
    // Bounds the wait: recv on this blocking socket would hang if the reply never came.
    ASSERT_TRUE(waitReadable(client.handle, 5000));
    EXPECT_EQ(SocketApiWrapper::recv(client.handle, array, sizeof array), 5);
    EXPECT_EQ(std::string(array, 5), "reply");

    sockaddr_in local{}, peer{};
    SocketApiWrapper::getSocketName(client.handle, local);
    SocketApiWrapper::getPeerName(client.handle, peer);
    EXPECT_EQ(ntohl(local.sin_addr.s_addr), INADDR_LOOPBACK);
    // The client's peer is the listener, whose port is kept in host order, hence ntohs.
    EXPECT_EQ(ntohs(peer.sin_port), listener.port());

    server.close();
    // An orderly close by the peer is the result 0, not an exception.
    EXPECT_EQ(SocketApiWrapper::recv(client.handle, array, sizeof array), 0);
}

TEST(SocketApiWrapperTest, ConnectByHostNameAndBySocketAddress) {
    LoopbackListener listener;
    OwnedSocket byName(SocketApiWrapper::createTcpSocket());
    EXPECT_TRUE(SocketApiWrapper::connect(byName.handle, "localhost", listener.port()));
    OwnedSocket byAddress(SocketApiWrapper::createTcpSocket());
    EXPECT_TRUE(SocketApiWrapper::connect(byAddress.handle, SocketAddress("127.0.0.1", listener.port())));
    // One accept for each connect above shows that both reached the listener. The returned sockets
    // are temporaries and close at once.
    EXPECT_NO_THROW(listener.accept());
    EXPECT_NO_THROW(listener.accept());

    OwnedSocket unresolved(SocketApiWrapper::createTcpSocket());
    // The address is refused before it can be used, with the address exception and not a system
    // error.
    EXPECT_THROW(SocketApiWrapper::connect(unresolved.handle, SocketAddress()), SocketAddressException);
    try {
        SocketApiWrapper::connect(unresolved.handle, "bad..name", 80);
        FAIL() << "no exception";
    } catch (const SocketAddressException& exception) {
        EXPECT_STREQ(exception.getClassName(), "SocketAddressException");
        // A failed look-up inside connect arrives as SocketAddressException, whereas
        // SocketAddress::setAddress throws SocketAddressInfoException; the code 11001 is the same
        // in both.
        EXPECT_EQ(exception.getCode(), 11001);
    }
}

TEST(SocketApiWrapperTest, RefusedConnectCarriesTheFullSystemText) {
    // Bound but not listening: the port stays reserved, so no other process can start listening
    // there, and a connect to it is refused.
    const LoopbackListener closedPort(false);
    OwnedSocket client(SocketApiWrapper::createTcpSocket());
    try {
        SocketApiWrapper::connect(client.handle, "127.0.0.1", closedPort.port());
        FAIL() << "no exception";
    } catch (const SocketException& exception) {
        EXPECT_EQ(exception.getCode(), 10061);
        EXPECT_STREQ(exception.getClassName(), "SocketException");
        // The message is the complete system text for ECONNREFUSED, even though the code is the
        // library's 10061.
        EXPECT_STREQ(exception.getMessage(), std::strerror(ECONNREFUSED));
        // Searched for and not compared whole, so the function text may hold more than the
        // qualified name.
        EXPECT_NE(std::string(exception.getFunction()).find("SocketApiWrapper::connect"), std::string::npos);
    }
}

TEST(SocketApiWrapperTest, FailedNonBlockingConnectShowsAsPendingError) {
    const LoopbackListener closedPort(false);
    OwnedSocket client(SocketApiWrapper::createTcpSocket());
    SocketApiWrapper::configureBlocking(client.handle, false);
    bool connected = false;
    // The refusal may come at once, as an exception, or only after connect has returned false.
    // Both are accepted, and in both connected stays false.
    const int32_t thrown =
        codeOf([&] { connected = SocketApiWrapper::connect(client.handle, closedPort.address()); });
    EXPECT_FALSE(connected);
    if (thrown == 0) {
        // Under way: the failure shows as writable, and only the pending error tells it from a connect.
        pollfd entry{client.handle, POLLOUT, 0};
        ASSERT_EQ(::poll(&entry, 1, 5000), 1);
        EXPECT_TRUE(entry.revents & POLLOUT);
        EXPECT_EQ(SocketApiWrapper::getSocketError(client.handle), 10061);
        // Reading the pending error also clears it, so the second call gives 0. A caller must keep
        // the first result.
        EXPECT_EQ(SocketApiWrapper::getSocketError(client.handle), 0);
    } else {
        EXPECT_EQ(thrown, 10061);
    }
}

TEST(SocketApiWrapperTest, NonBlockingConnectAndReceiveWouldBlock) {
    LoopbackListener listener;
    OwnedSocket client(SocketApiWrapper::createTcpSocket());
    SocketApiWrapper::configureBlocking(client.handle, false);
    // False means the connect is still under way; writability then marks its end. If it returned
    // true there is nothing to wait for.
    if (!SocketApiWrapper::connect(client.handle, listener.address())) {
        pollfd entry{client.handle, POLLOUT, 0};
        ASSERT_EQ(::poll(&entry, 1, 5000), 1);
    }
    // Writable alone does not prove success, since a failed connect is writable too; a pending
    // error of 0 does.
    EXPECT_EQ(SocketApiWrapper::getSocketError(client.handle), 0);
    PeerSocket server = listener.accept();

    char byte = 0;
    // The server has sent nothing, so a non-blocking read fails with 10035 instead of waiting.
    // This is not the end of the connection, which would return 0.
    EXPECT_EQ(codeOf([&] { SocketApiWrapper::recv(client.handle, &byte, 1); }), 10035);
    // A direct system call sets errno without the wrapper, and lastError() must translate it.
    // Nothing that could change errno may come between the two.
    EXPECT_EQ(::recv(client.handle, &byte, 1, 0), -1);
    EXPECT_EQ(SocketApiWrapper::lastError(), 10035);

    // Back in blocking mode, recv can follow the send directly: it waits for the byte if it has
    // not arrived yet.
    SocketApiWrapper::configureBlocking(client.handle, true);
    server.sendAll("z");
    EXPECT_EQ(SocketApiWrapper::recv(client.handle, &byte, 1), 1);
    EXPECT_EQ(byte, 'z');
}

TEST(SocketApiWrapperTest, ResetByPeerIs10054) {
    LoopbackListener listener;
    OwnedSocket client(SocketApiWrapper::createTcpSocket());
    ASSERT_TRUE(SocketApiWrapper::connect(client.handle, listener.address()));
    PeerSocket server = listener.accept();
    // Lingering for 0 seconds makes the close a reset.
    SocketApiWrapper::configureLinger(server.fd(), true, 0);
    server.close();
    char array[4];
    // A reset also counts as readable, so this wait ends when it arrives and the read below meets
    // it.
    ASSERT_TRUE(waitReadable(client.handle, 5000));
    // Unlike the orderly close, which reads as 0, a reset is thrown as an error.
    EXPECT_EQ(codeOf([&] { SocketApiWrapper::recv(client.handle, array, sizeof array); }), 10054);
}

TEST(SocketApiWrapperTest, ListenAndAccept) {
    // Bound to loopback by the test, so that nothing listens on other interfaces.
    const LoopbackListener bound(false);
    // From here on connects to the port are queued, which the same port refused before.
    SocketApiWrapper::listen(bound.fd(), 4);

    OwnedSocket client(SocketApiWrapper::createTcpSocket());
    ASSERT_TRUE(SocketApiWrapper::connect(client.handle, "127.0.0.1", bound.port()));
    sockaddr_in peer{};
    // Fills peer with the address of the connecting side and returns a new socket, separate from
    // the listening one.
    OwnedSocket accepted(SocketApiWrapper::accept(bound.fd(), peer));
    EXPECT_TRUE(::fcntl(accepted.handle, F_GETFD) & FD_CLOEXEC);
    sockaddr_in clientName{};
    SocketApiWrapper::getSocketName(client.handle, clientName);
    // Both ports are in network order, so they are compared without conversion.
    EXPECT_EQ(peer.sin_port, clientName.sin_port);
    EXPECT_EQ(ntohl(peer.sin_addr.s_addr), INADDR_LOOPBACK);
}

TEST(SocketApiWrapperTest, DatagramsCarryTheirSender) {
    OwnedSocket receiver(SocketApiWrapper::createUdpSocket());
    // Port 0 lets the system choose, so the test cannot collide with a port in use; the number is
    // read back below.
    SocketApiWrapper::bind(receiver.handle, 0);
    sockaddr_in bound{};
    SocketApiWrapper::getSocketName(receiver.handle, bound);
    EXPECT_EQ(bound.sin_addr.s_addr, htonl(INADDR_ANY));
    ASSERT_NE(bound.sin_port, 0);
    OwnedSocket sender(SocketApiWrapper::createUdpSocket());
    // The port is taken by receiver, so the bind fails with 10048. The sender stays unbound and
    // can still be used to send.
    EXPECT_EQ(codeOf([&] { SocketApiWrapper::bind(sender.handle, ntohs(bound.sin_port)); }), 10048);

    EXPECT_EQ(SocketApiWrapper::sendTo(sender.handle, "event", 5,
                                       SocketAddress("127.0.0.1", ntohs(bound.sin_port))),
              5);
    char array[16] = {};
    SocketAddress from;
    // The call returns the datagram's size and replaces from with the sender's address.
    EXPECT_EQ(SocketApiWrapper::recvFrom(receiver.handle, array, sizeof array, from), 5);
    EXPECT_EQ(std::string(array, 5), "event");
    EXPECT_STREQ(from.getIpAddress(), "127.0.0.1");
    EXPECT_STREQ(from.getHostName(), "Unknown");
    sockaddr_in senderName{};
    // Asked only after sending, because an unbound UDP socket gets its port from the system at the
    // first send.
    SocketApiWrapper::getSocketName(sender.handle, senderName);
    EXPECT_EQ(from.getPort(), ntohs(senderName.sin_port));

    // A datagram larger than the array is an error, not a silent cut.
    SocketApiWrapper::sendTo(sender.handle, "0123456789", 10,
                             SocketAddress("127.0.0.1", ntohs(bound.sin_port)));
    // Only 4 of the array's 16 bytes are offered for a 10-byte datagram, which gives 10040.
    EXPECT_EQ(codeOf([&] { SocketApiWrapper::recvFrom(receiver.handle, array, 4, from); }), 10040);
}

TEST(SocketApiWrapperTest, UnresolvedDestinationCarriesPortZeroWhichTheSystemRefuses) {
    OwnedSocket sender(SocketApiWrapper::createUdpSocket());
    // The option permits broadcast destinations, so a missing permission cannot be the reason for
    // the refusal.
    int on = 1;
    ::setsockopt(sender.handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // The broadcast destination goes with the address's port, and an unresolved address has port 0.
    EXPECT_EQ(codeOf([&] { SocketApiWrapper::sendTo(sender.handle, "x", 1, SocketAddress()); }), 10022);
}

TEST(SocketApiWrapperTest, FailuresOnABadHandle) {
    // Two different failures: -1 is no open descriptor at all, while /dev/null below is a valid
    // descriptor that is not a socket.
    const int32_t notASocket = 10038, badHandle = 10009;
    EXPECT_EQ(codeOf([] { SocketApiWrapper::closeSocket(-1); }), badHandle);
    EXPECT_EQ(codeOf([] { SocketApiWrapper::configureBlocking(-1, false); }), badHandle);
    const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(codeOf([&] { SocketApiWrapper::getSocketError(file); }), notASocket);
    EXPECT_EQ(codeOf([&] { SocketApiWrapper::listen(file, 1); }), notASocket);
    ::close(file);
}

TEST(SocketApiWrapperTest, FormatErrorTextIsCutAndTerminated) {
    char text[256];
    SocketApiWrapper::formatErrorText(10061, text, sizeof text);
    EXPECT_STREQ(text, "Connection refused");
    char small[8];
    SocketApiWrapper::formatErrorText(10061, small, sizeof small);
    // Eight bytes hold seven characters and the closing zero, so "Connection refused" is cut to
    // "Connect".
    EXPECT_STREQ(small, "Connect");
    SocketApiWrapper::formatErrorText(11001, text, sizeof text);
    // Look-up codes take their text from the resolver, not from the system's error list.
    EXPECT_STREQ(text, gai_strerror(EAI_NONAME));
    SocketApiWrapper::formatErrorText(10093, text, sizeof text);
    EXPECT_STREQ(text, "");
}
