#pragma once

#include <cstdint>
#include <netinet/in.h>

// An IPv4 address value: host name, dotted address text and port (host order). It is unresolved until an
// address is set.
class SocketAddress {
public:
    static constexpr int32_t HOST_NAME_LENGTH = 64;
    static constexpr int32_t ADDRESS_LENGTH = 32;

    SocketAddress();
    // See setAddress.
    SocketAddress(const char* host, uint16_t port);
    // The host name and address of localAddress with the given port.
    explicit SocketAddress(uint16_t port);
    // The dotted text and port of a socket address, with the host name "Unknown".
    explicit SocketAddress(const sockaddr_in& address);

    // Empty texts, port 0, unresolved.
    void reset();
    // A dotted host is taken as it stands; any other host is looked up and its first IPv4 address taken.
    // The host name is left as it is. A failed look-up throws SocketAddressInfoException and changes nothing.
    void setAddress(const char* host, uint16_t port);

    // Null while unresolved.
    const char* getHostName() const;
    const char* getIpAddress() const;
    uint16_t getPort() const { return _port; }
    bool isUnresolved() const { return _unresolved; }

    // The IPv4 socket address of the dotted address and the port; throws SocketAddressException while
    // the address is unresolved.
    sockaddr_in toSocketAddress() const;

    // The local host: its host name and "0.0.0.0"; throws SocketException when the host name cannot be read.
    static const SocketAddress& localAddress();
    // Whether a dotted address lies in 169.254.0.0 to 169.254.255.255.
    static bool isLinkLocal(const char* dotted);

private:
    char _hostName[HOST_NAME_LENGTH + 1];
    char _address[ADDRESS_LENGTH + 1];
    uint16_t _port;
    bool _unresolved;
};
