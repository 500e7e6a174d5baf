/*
 * Opens a listening socket and hands accepted connections to SocketChannel objects. bind() must
 * succeed before accept(), which checks _bound, and closing the channel resets that flag and the
 * local address. Failed system calls surface as SocketException carrying the last socket error.
 */
#include "protocol/session/ServerSocketChannel.h"

#include <sys/socket.h>

#include "basekit/socket/SocketChannel.h"
#include "basekit/socket/SocketException.h"

namespace {
constexpr const char* kFile = "..\\socket\\ServerSocketChannel";

// Only builds the exception; the caller throws it. The line and function name the site to report.
SocketException failure(int32_t line, const char* function, int32_t code, const char* text = nullptr) {
    return SocketException("SocketException", kFile, line, function, code, text);
}
} // namespace

SocketHandle ServerSocketChannel::createSocket() {
    return SocketApiWrapper::createTcpSocket();
}

void ServerSocketChannel::onClosed() {
    _bound = false;
    _localAddress.reset();
}

void ServerSocketChannel::bind(uint16_t port, int32_t backlog, bool loopbackOnly) {
    // Cleared first, so that a bind that fails leaves the channel unbound even if it was bound
    // before.
    _bound = false;
    if (loopbackOnly) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            throw SocketException(EXCEPTION_SITE(SocketException), SocketApiWrapper::lastError(), nullptr);
        }
    } else {
        SocketApiWrapper::bind(_socket, port);
    }
    // For port 0 the system has chosen the port, so it is read back from the socket, in network
    // byte order, and _localAddress holds the real number.
    if (port == 0) {
        sockaddr_in local{};
        SocketApiWrapper::getSocketName(_socket, local);
        port = ntohs(local.sin_port);
    }
    _localAddress = SocketAddress(port);
    _bound = true;
    SocketApiWrapper::listen(_socket, backlog);
}

SocketHandle ServerSocketChannel::implAccept(sockaddr_in& peer) {
    socklen_t length = sizeof peer;
    // SOCK_CLOEXEC sets close-on-exec in the same step as the accept, so a program started by
    // another thread cannot inherit the connection.
    return ::accept4(_socket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
}

void ServerSocketChannel::accept(SocketChannel& socketChannel) {
    // Without a bind there is no system error to report, so the code is 0 and a text explains it.
    if (!_bound) {
        throw failure(32, __PRETTY_FUNCTION__, 0, "Socket is not bound yet");
    }
    sockaddr_in peer{};
    const SocketHandle socket = implAccept(peer);
    if (SocketApiWrapper::isInvalid(socket)) {
        throw failure(39, __PRETTY_FUNCTION__, SocketApiWrapper::lastError());
    }
    // From here on the channel receives the new socket together with the peer's address.
    socketChannel.accepted(socket, peer);
}

void ServerSocketChannel::setReuseAddress(bool on) {
    const int value = on ? 1 : 0;
    // Affects a later bind(), so it has to be set on the open socket before that.
    if (::setsockopt(_socket, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) != 0) {
        throw failure(52, __PRETTY_FUNCTION__, SocketApiWrapper::lastError());
    }
}

bool ServerSocketChannel::getReuseAddress() {
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(_socket, SOL_SOCKET, SO_REUSEADDR, &value, &length) != 0) {
        throw failure(64, __PRETTY_FUNCTION__, SocketApiWrapper::lastError());
    }
    // The system may answer any non-zero value for on, so it is not compared with 1.
    return value != 0;
}

void ServerSocketChannel::setSendBufferSize(int32_t size) {
    const int value = size;
    if (::setsockopt(_socket, SOL_SOCKET, SO_SNDBUF, &value, sizeof value) != 0) {
        throw failure(75, __PRETTY_FUNCTION__, SocketApiWrapper::lastError());
    }
}
