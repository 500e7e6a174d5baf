/*
 * Turns host text into an IPv4 address and pairs an address with a port for socket calls. Dotted
 * text is tried first, so it needs no look-up.
 */
#include "basekit/socket/HostResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include "platform/sys/SocketError.h"

bool parseDottedAddress(const char* text, in_addr& address) {
    return text && inet_pton(AF_INET, text, &address) == 1;
}

int32_t resolveIpv4Host(const char* host, in_addr& address) {
    if (parseDottedAddress(host, address)) {
        return 0;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Fixing one socket type avoids repeated entries for the same address.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host ? host : "", nullptr, &hints, &found);
    if (result != 0) {
        return platform::sys::socketErrorFromLookup(result);
    }
    // Copied out before the list that owns it is freed.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return 0;
}

sockaddr_in ipv4SocketAddress(const in_addr& address, uint16_t port) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr = address;
    // Port 80 is stored as bytes 00 50.
    socketAddress.sin_port = htons(port);
    return socketAddress;
}
