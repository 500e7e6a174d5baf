#pragma once

#include <netinet/in.h>

namespace platform::net {

// An ICMP echo handle: an unprivileged ICMP datagram socket where the system allows one, else a raw
// ICMP socket where the process may open one, else unavailable.
class IcmpEcho {
public:
    IcmpEcho();
    ~IcmpEcho();
    IcmpEcho(const IcmpEcho&) = delete;
    IcmpEcho& operator=(const IcmpEcho&) = delete;

    bool available() const { return _fd >= 0; }

    // Sends one echo request without payload and waits for its reply; true when the reply came in time.
    bool echo(const in_addr& target, int timeToLive, int timeoutMilliseconds);

private:
    bool matchesReply(const unsigned char* packet, long length, const in_addr& target) const;

    int _fd;
    bool _raw = false;
    unsigned short _identifier;
    unsigned short _sequence = 0;
};

} // namespace platform::net
