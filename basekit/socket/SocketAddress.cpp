/*
 * Keeps an IPv4 address as text in fixed buffers plus a port, and converts it to and from
 * sockaddr_in. _unresolved is cleared once an address is stored; while it is set, the text getters
 * answer null and toSocketAddress throws. The binary form is not kept, so toSocketAddress parses
 * the text on each call.
 */
#include "basekit/socket/SocketAddress.h"

#include <arpa/inet.h>
#include <cstring>
#include <unistd.h>

#include "basekit/socket/HostResolver.h"
#include "basekit/socket/SocketAddressException.h"
#include "basekit/socket/SocketAddressInfoException.h"
#include "basekit/socket/SocketException.h"
#include "platform/sys/SocketError.h"

namespace {
template <size_t N> void copyText(char (&target)[N], const char* text) {
    // strncpy adds no terminator when the text fills all N - 1 bytes, so the last byte is set by
    // hand: a 65-byte buffer keeps 64 characters.
    std::strncpy(target, text, N - 1);
    target[N - 1] = '\0';
}
} // namespace

SocketAddress::SocketAddress() {
    reset();
}

SocketAddress::SocketAddress(const char* host, uint16_t port) : SocketAddress() {
    setAddress(host, port);
}

SocketAddress::SocketAddress(uint16_t port) : SocketAddress(localAddress()) {
    _port = port;
}

SocketAddress::SocketAddress(const sockaddr_in& address) : SocketAddress() {
    inet_ntop(AF_INET, &address.sin_addr, _address, sizeof _address);
    copyText(_hostName, "Unknown");
    _port = ntohs(address.sin_port);
    _unresolved = false;
}

void SocketAddress::reset() {
    _hostName[0] = '\0';
    _address[0] = '\0';
    _port = 0;
    _unresolved = true;
}

void SocketAddress::setAddress(const char* host, uint16_t port) {
    in_addr found{};
    if (parseDottedAddress(host, found)) {
        copyText(_address, host);
    } else {
        // The look-up fills a local value, so a failure throws before a member has changed.
        const int32_t error = resolveIpv4Host(host, found);
        if (error != 0) {
            throw SocketAddressInfoException(EXCEPTION_SITE(SocketAddressInfoException), error, nullptr);
        }
        inet_ntop(AF_INET, &found, _address, sizeof _address);
    }
    _port = port;
    _unresolved = false;
}

const char* SocketAddress::getHostName() const {
    return _unresolved ? nullptr : _hostName;
}

const char* SocketAddress::getIpAddress() const {
    return _unresolved ? nullptr : _address;
}

sockaddr_in SocketAddress::toSocketAddress() const {
    in_addr address{};
    if (_unresolved || !parseDottedAddress(_address, address)) {
        throw SocketAddressException(EXCEPTION_SITE(SocketAddressException), platform::sys::WSAEINVAL,
                                     nullptr);
    }
    return ipv4SocketAddress(address, _port);
}

const SocketAddress& SocketAddress::localAddress() {
    // Built on the first call. When gethostname fails, the exception leaves local uninitialised
    // and the next call tries again.
    static const SocketAddress local = [] {
        SocketAddress address;
        if (gethostname(address._hostName, sizeof address._hostName) != 0) {
            throw SocketException(EXCEPTION_SITE(SocketException), platform::sys::lastSocketError(), nullptr);
        }
        // A name cut to fit may come back without a terminator.
        address._hostName[HOST_NAME_LENGTH] = '\0';
        copyText(address._address, "0.0.0.0");
        address._unresolved = false;
        return address;
    }();
    return local;
}

bool SocketAddress::isLinkLocal(const char* dotted) {
    in_addr address{};
    if (!parseDottedAddress(dotted, address)) {
        return false;
    }
    const uint32_t value = ntohl(address.s_addr);
    return value >= 0xA9FE0000u && value <= 0xA9FEFFFFu;
}
