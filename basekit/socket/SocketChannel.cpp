/*
 * Runs a TCP connection over the descriptor held by NetworkChannel, which open or accepted must
 * supply first. Connecting goes through implConnect, and read, readRaw and write go through
 * implRead and implWrite, so a subclass can replace these steps; writeGathered calls the system
 * directly. Both addresses are cached on connecting or accepting, and onClosed clears them
 * together with the connected flag.
 */
#include "basekit/socket/SocketChannel.h"

#include <algorithm>
#include <sys/socket.h>

#include "basekit/ByteBuffer.h"
#include "basekit/socket/SocketException.h"

SocketChannel::SocketChannel() = default;

bool SocketChannel::connect(const SocketAddress& address) {
    return connectTo(address, true);
}

bool SocketChannel::connectPlain(const SocketAddress& address) {
    return connectTo(address, false);
}

bool SocketChannel::connectTo(const SocketAddress& address, bool doubleReceiveBuffer) {
    // An unresolved address throws here, before the socket or the connected flag is touched.
    const sockaddr_in target = address.toSocketAddress();
    _connected = implConnect(_socket, target);
    if (doubleReceiveBuffer) {
        doubleReceiveBufferSize();
    }
    if (_connected) {
        recordAddresses(target);
    }
    return _connected;
}

void SocketChannel::doubleReceiveBufferSize() {
    int size = 0;
    socklen_t length = sizeof size;
    if (::getsockopt(_socket, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0) {
        return;
    }
    size *= 2;
    ::setsockopt(_socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

bool SocketChannel::implConnect(SocketHandle socket, const sockaddr_in& address) {
    return SocketApiWrapper::connect(socket, address);
}

// Works on the socket passed in and leaves the channel's own flag and addresses alone. False also
// stands for a non-blocking connect under way.
bool SocketChannel::tryConnect(SocketHandle socket, const sockaddr_in& address) {
    try {
        return SocketApiWrapper::connect(socket, address);
    } catch (const SocketException&) {
        return false;
    }
}

int32_t SocketChannel::implRead(SocketHandle socket, void* array, int32_t size) {
    return static_cast<int32_t>(::recv(socket, array, static_cast<size_t>(size), 0));
}

int32_t SocketChannel::implWrite(SocketHandle socket, const void* array, int32_t length) {
    return static_cast<int32_t>(::send(socket, array, static_cast<size_t>(length), MSG_NOSIGNAL));
}

int32_t SocketChannel::read(ByteBuffer& buffer) {
    // recv also answers 0 for a size of 0, so 0 tells of a closed peer only while the buffer has
    // space left.
    const int32_t count = implRead(_socket, buffer.positionPointer(), buffer.remaining());
    if (count > 0) {
        buffer.skip(count);
    }
    return count;
}

int32_t SocketChannel::write(ByteBuffer& buffer) {
    const int32_t count = implWrite(_socket, buffer.positionPointer(), buffer.remaining());
    // A short send leaves the rest for the next call: with 100 bytes remaining and 60 sent, the
    // position moves by 60 and 40 remain.
    if (count > 0) {
        buffer.skip(count);
    }
    return count;
}

int32_t SocketChannel::readRaw(void* array, int32_t size) {
    return implRead(_socket, array, size);
}

int32_t SocketChannel::writeGathered(std::span<const iovec> pieces) {
    msghdr message{};
    // sendmsg does not write to the pieces.
    message.msg_iov = const_cast<iovec*>(pieces.data());
    // Of 1500 pieces only the first 1024 are offered; the caller works out from the byte count
    // where to resume.
    message.msg_iovlen = std::min(pieces.size(), static_cast<size_t>(MAX_GATHERED_PIECES));
    return static_cast<int32_t>(::sendmsg(_socket, &message, MSG_NOSIGNAL));
}

void SocketChannel::accepted(SocketHandle socket, const sockaddr_in& peer) {
    close();
    if (SocketApiWrapper::isInvalid(socket)) {
        throw SocketException(EXCEPTION_SITE(SocketException), SocketApiWrapper::lastError(), nullptr);
    }
    // The channel owns the descriptor from here on, so it is closed with the channel even when
    // recordAddresses throws.
    _socket = socket;
    recordAddresses(peer);
}

void SocketChannel::recordAddresses(const sockaddr_in& peer) {
    sockaddr_in local{};
    SocketApiWrapper::getSocketName(_socket, local);
    _local = SocketAddress(local);
    _remote = SocketAddress(peer);
}

const SocketAddress& SocketChannel::getLocalAddress() {
    if (_local.isUnresolved()) {
        try {
            sockaddr_in local{};
            SocketApiWrapper::getSocketName(_socket, local);
            _local = SocketAddress(local);
        } catch (const SocketException&) {
            _local.reset();
        }
    }
    return _local;
}

// Supplies the address after a non-blocking connect, which recorded none. While the socket has no
// peer the query fails, and the next call asks again.
const SocketAddress& SocketChannel::getRemoteAddress() {
    if (_remote.isUnresolved()) {
        try {
            sockaddr_in remote{};
            SocketApiWrapper::getPeerName(_socket, remote);
            _remote = SocketAddress(remote);
        } catch (const SocketException&) {
            _remote.reset();
        }
    }
    return _remote;
}

void SocketChannel::shutdownOutput() {
    if (::shutdown(_socket, SHUT_WR) != 0) {
        throw SocketException(EXCEPTION_SITE(SocketException), SocketApiWrapper::lastError(), nullptr);
    }
}

SocketHandle SocketChannel::createSocket() {
    return SocketApiWrapper::createTcpSocket();
}

// Without the resets a reopened channel would go on answering the previous connection's addresses,
// since the getters ask the socket only while these are unresolved.
void SocketChannel::onClosed() {
    _connected = false;
    _remote.reset();
    _local.reset();
}
