#include "quvelcallback2/networkkit/socket/DatagramSocket.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

#include "basekit/socket/SocketException.h"
#include "platform/sys/SocketError.h"
#include "quvelcallback2/networkkit/socket/DatagramBatch.h"

namespace {
constexpr int kWaitMilliseconds = 1000;
constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;
} // namespace

void DatagramSocket::configureBlocking(bool blocking) {
    SocketApiWrapper::configureBlocking(_socket, blocking);
    _blocking = blocking;
}

void DatagramSocket::bind(uint16_t port) {
    SocketApiWrapper::bind(_socket, port);
    _bound = true;
}

bool DatagramSocket::receiveFrom(void* buffer, int32_t size, SocketAddress& from, int32_t& received) {
    if (!isOpen()) {
        waitReadable();
        return false;
    }
    if (!_blocking) {
        return receiveWaiting(buffer, size, from, received);
    }
    configureBlocking(false);
    bool got = false;
    try {
        got = receiveWaiting(buffer, size, from, received);
    } catch (const SocketException&) {
        configureBlocking(true);
        throw;
    }
    configureBlocking(true);
    return got;
}

bool DatagramSocket::receiveMany(DatagramBatch& batch) {
    const bool readAtOnce = batch.full();
    batch.clear();
    if (!isOpen()) {
        waitReadable();
        return false;
    }
    // The batch reads without waiting, whichever mode the socket is in. Only after a full batch may more
    // wait already; after one that emptied the socket a read would find nothing and cost a call for each
    // datagram of a burst the receiver keeps up with.
    if (readAtOnce && batch.readFrom(_socket)) {
        return true;
    }
    return waitReadable() && batch.readFrom(_socket);
}

bool DatagramSocket::receiveWaiting(void* buffer, int32_t size, SocketAddress& from, int32_t& received) {
    // A datagram that waits already is read at once: under a burst no pass waits.
    try {
        received = SocketApiWrapper::recvFrom(_socket, buffer, size, from);
        return true;
    } catch (const SocketException& e) {
        if (e.getCode() != platform::sys::WSAEWOULDBLOCK) {
            throw;
        }
    }
    if (!waitReadable()) {
        return false;
    }
    received = SocketApiWrapper::recvFrom(_socket, buffer, size, from);
    return true;
}

bool DatagramSocket::waitReadable() {
    // poll() passes over a negative descriptor: a closed socket waits the whole time.
    pollfd entry{_socket, POLLIN, 0};
    const int ready = ::poll(&entry, 1, kWaitMilliseconds);
    if (ready < 0) {
        if (errno == EINTR) {
            return false;
        }
        throw SocketException(EXCEPTION_SITE(SocketException), SocketApiWrapper::lastError(), nullptr);
    }
    return ready > 0;
}

SocketHandle DatagramSocket::createSocket() {
    SocketApiWrapper::initialize();
    const SocketHandle socket = SocketApiWrapper::createUdpSocket();
    // Room for a burst of events while the receiver waits for the processor; the system caps the size.
    ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
    return socket;
}

void DatagramSocket::onClosed() {
    _bound = false;
    _blocking = true;
}
