/*
 * Wraps the IPv4 socket calls so that a failing one becomes an exception carrying the code from
 * lastSocketError; the create functions instead hand back -1. Host names and SocketAddress values
 * are first turned into a sockaddr_in, and the connect overloads all end in the one that takes it.
 * The only shared state is the atomic started flag; descriptors belong to the caller.
 */
#include "basekit/socket/SocketApiWrapper.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "basekit/socket/HostResolver.h"
#include "basekit/socket/SocketAddress.h"
#include "basekit/socket/SocketAddressException.h"
#include "basekit/socket/SocketException.h"
#include "platform/sys/SocketError.h"

// The failure of the call just made, at the current throw site.
#define LAST_SOCKET_FAILURE()                                                                                \
    SocketException(EXCEPTION_SITE(SocketException), platform::sys::lastSocketError(), nullptr)

namespace {
std::atomic<bool> started{false};

SocketHandle createSocket(int type, int protocol) {
    // The flag only records the start and no other socket call here reads it, so cleanup leaves
    // open descriptors usable. Two threads may both find it false, which merely stores true twice.
    if (!started) {
        SocketApiWrapper::initialize();
    }
    // SOCK_CLOEXEC sets the flag in the same call, so a fork and exec on another thread cannot
    // inherit the descriptor in between.
    return ::socket(AF_INET, type | SOCK_CLOEXEC, protocol);
}
} // namespace

void SocketApiWrapper::initialize() {
    started = true;
}

void SocketApiWrapper::cleanup() {
    started = false;
}

SocketHandle SocketApiWrapper::createTcpSocket() {
    return createSocket(SOCK_STREAM, IPPROTO_TCP);
}

SocketHandle SocketApiWrapper::createUdpSocket() {
    return createSocket(SOCK_DGRAM, IPPROTO_UDP);
}

SocketHandle SocketApiWrapper::createRawSocket(int32_t protocol) {
    return createSocket(SOCK_RAW, protocol);
}

void SocketApiWrapper::closeSocket(SocketHandle socket) {
    if (::close(socket) != 0) {
        throw LAST_SOCKET_FAILURE();
    }
}

void SocketApiWrapper::configureBlocking(SocketHandle socket, bool blocking) {
    // FIONBIO takes the inverse: a non-zero value turns non-blocking mode on, so blocking = true
    // passes 0.
    int nonBlocking = blocking ? 0 : 1;
    if (::ioctl(socket, FIONBIO, &nonBlocking) != 0) {
        throw LAST_SOCKET_FAILURE();
    }
}

void SocketApiWrapper::configureLinger(SocketHandle socket, bool on, uint16_t seconds) {
    // With on true and 0 seconds, a close drops unsent data and resets a TCP connection; with on
    // false the seconds have no effect.
    const linger option{on ? 1 : 0, seconds};
    if (::setsockopt(socket, SOL_SOCKET, SO_LINGER, &option, sizeof option) != 0) {
        throw LAST_SOCKET_FAILURE();
    }
}

int32_t SocketApiWrapper::send(SocketHandle socket, const void* data, int32_t length) {
    // The count may be less than length, and the caller sends the rest. length must not be
    // negative, as the cast would turn it into a huge size.
    const ssize_t sent = ::send(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (sent < 0) {
        throw LAST_SOCKET_FAILURE();
    }
    return static_cast<int32_t>(sent);
}

int32_t SocketApiWrapper::recv(SocketHandle socket, void* array, int32_t size) {
    const ssize_t received = ::recv(socket, array, static_cast<size_t>(size), 0);
    if (received < 0) {
        throw LAST_SOCKET_FAILURE();
    }
    return static_cast<int32_t>(received);
}

int32_t SocketApiWrapper::sendTo(SocketHandle socket, const void* data, int32_t length,
                                 const SocketAddress& to) {
    // Stands only for an unresolved address; the port is taken from the given address in both
    // cases. The socket needs SO_BROADCAST set by its owner for such a send.
    in_addr address{htonl(INADDR_BROADCAST)};
    if (!to.isUnresolved()) {
        const int32_t error = resolveIpv4Host(to.getIpAddress(), address);
        if (error != 0) {
            throw SocketAddressException(EXCEPTION_SITE(SocketAddressException), error, nullptr);
        }
    }
    const sockaddr_in target = ipv4SocketAddress(address, to.getPort());
    const ssize_t sent = ::sendto(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (sent < 0) {
        throw LAST_SOCKET_FAILURE();
    }
    return static_cast<int32_t>(sent);
}

int32_t SocketApiWrapper::recvFrom(SocketHandle socket, void* array, int32_t size, SocketAddress& from) {
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    // MSG_TRUNC answers the datagram's full length, so a datagram larger than the array is told apart.
    const ssize_t received = ::recvfrom(socket, array, static_cast<size_t>(size), MSG_TRUNC,
                                        reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received < 0) {
        throw LAST_SOCKET_FAILURE();
    }
    // With size 512, a 1400-byte datagram gives received = 1400 and throws. It has already been
    // taken off the queue, so a second call cannot read the rest, and the caller's address is left
    // unchanged.
    if (received > size) {
        throw SocketException(EXCEPTION_SITE(SocketException), platform::sys::WSAEMSGSIZE, nullptr);
    }
    from = SocketAddress(sender);
    return static_cast<int32_t>(received);
}

bool SocketApiWrapper::connect(SocketHandle socket, const char* host, uint16_t port) {
    in_addr address{};
    const int32_t error = resolveIpv4Host(host, address);
    if (error != 0) {
        throw SocketAddressException(EXCEPTION_SITE(SocketAddressException), error, nullptr);
    }
    return connect(socket, ipv4SocketAddress(address, port));
}

bool SocketApiWrapper::connect(SocketHandle socket, const SocketAddress& address) {
    return connect(socket, address.toSocketAddress());
}

bool SocketApiWrapper::connect(SocketHandle socket, const sockaddr_in& address) {
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    // A non-blocking connect under way shows as this code. The caller waits until the socket is
    // writable and then asks getSocketError for the outcome.
    if (platform::sys::lastSocketError() == platform::sys::WSAEWOULDBLOCK) {
        return false;
    }
    throw LAST_SOCKET_FAILURE();
}

SocketHandle SocketApiWrapper::accept(SocketHandle socket, sockaddr_in& peer) {
    // The length goes in and out: it must hold the size of peer before the call.
    socklen_t length = sizeof peer;
    const SocketHandle accepted =
        ::accept4(socket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (accepted < 0) {
        throw LAST_SOCKET_FAILURE();
    }
    return accepted;
}

void SocketApiWrapper::listen(SocketHandle socket, int32_t backlog) {
    if (::listen(socket, backlog) != 0) {
        throw LAST_SOCKET_FAILURE();
    }
}

void SocketApiWrapper::bind(SocketHandle socket, uint16_t port) {
    // Port 0 lets the system choose a port, which getSocketName then tells.
    const sockaddr_in address = ipv4SocketAddress(in_addr{htonl(INADDR_ANY)}, port);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw LAST_SOCKET_FAILURE();
    }
}

void SocketApiWrapper::getSocketName(SocketHandle socket, sockaddr_in& address) {
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw LAST_SOCKET_FAILURE();
    }
}

void SocketApiWrapper::getPeerName(SocketHandle socket, sockaddr_in& address) {
    socklen_t length = sizeof address;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw LAST_SOCKET_FAILURE();
    }
}

int32_t SocketApiWrapper::getSocketError(SocketHandle socket) {
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so a second call answers 0 unless a new error has come up.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        throw LAST_SOCKET_FAILURE();
    }
    return platform::sys::socketErrorFromErrno(error);
}

int32_t SocketApiWrapper::lastError() {
    return platform::sys::lastSocketError();
}

void SocketApiWrapper::formatErrorText(int32_t code, char* array, int32_t size) {
    if (size <= 0) {
        return;
    }
    const std::string text = platform::sys::socketErrorText(code, platform::sys::TextLanguage::UsEnglish);
    // One byte is kept for the terminator: with size 10 and a 30-byte text, 9 bytes are copied and
    // the terminator goes to index 9.
    const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(array, text.data(), length);
    array[length] = '\0';
}
