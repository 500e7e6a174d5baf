/*
 * Sends ICMP echo requests and recognises their replies on either of two socket kinds. The
 * constructor settles the kind, and with it how a received packet is read: a raw socket delivers
 * the IP header too and needs an identifier check, a datagram socket does not. Each echo takes a
 * new sequence number, which ties a reply to its request. Identifier and sequence are written and
 * read high byte first.
 */
#include "platform/net/IcmpEcho.h"

#include "platform/net/PollDeadline.h"

#include <cerrno>
#include <cstdint>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

namespace {

constexpr std::size_t kHeaderSize = 8;

// The Internet checksum: 16-bit big-endian words are added, the carries folded back in and the
// result inverted. For type 8, identifier 0x1234 and sequence 1 the words 0x0800, 0x1234 and
// 0x0001 add up to 0x1A35, which gives 0xE5CA.
uint16_t checksum(const unsigned char* data, std::size_t length) {
    uint32_t sum = 0;
    for (std::size_t at = 0; at + 1 < length; at += 2)
        sum += static_cast<uint32_t>(data[at] << 8 | data[at + 1]);
    if (length % 2 != 0)
        sum += static_cast<uint32_t>(data[length - 1] << 8);
    // A fold can carry again, hence the loop: 0x1FFFF becomes 0x10000 and then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

} // namespace

IcmpEcho::IcmpEcho() : _fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP)) {
    if (_fd < 0) {
        _fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        _raw = _fd >= 0;
    }
    if (getrandom(&_identifier, sizeof _identifier, 0) != sizeof _identifier)
        _identifier = static_cast<unsigned short>(getpid());
}

IcmpEcho::~IcmpEcho() {
    if (_fd >= 0)
        close(_fd);
}

bool IcmpEcho::matchesReply(const unsigned char* packet, long length, const in_addr& target) const {
    if (_raw) {
        // A raw socket sees every ICMP packet with its IP header; keep only our reply from the target.
        if (length < static_cast<long>(sizeof(iphdr)))
            return false;
        const auto* ip = reinterpret_cast<const iphdr*>(packet);
        // The header length counts 4-byte words and grows with IP options. The usual 5 means 20
        // bytes, so a packet needs at least 28 to hold the ICMP header as well.
        const long ipLength = static_cast<long>(ip->ihl) * 4;
        if (ip->saddr != target.s_addr || length < ipLength + static_cast<long>(kHeaderSize))
            return false;
        packet += ipLength;
        length -= ipLength;
        const uint16_t identifier = static_cast<uint16_t>(packet[4] << 8 | packet[5]);
        if (identifier != _identifier)
            return false;
    } else if (length < static_cast<long>(kHeaderSize)) {
        return false;
    }
    // The kernel fills in a datagram socket's identifier and hands it only its own replies.
    const uint16_t sequence = static_cast<uint16_t>(packet[6] << 8 | packet[7]);
    // The type check also drops our own request, which a raw socket sees when the target is this
    // computer.
    return packet[0] == ICMP_ECHOREPLY && packet[1] == 0 && sequence == _sequence;
}

bool IcmpEcho::echo(const in_addr& target, int timeToLive, int timeoutMilliseconds) {
    if (_fd < 0)
        return false;
    setsockopt(_fd, IPPROTO_IP, IP_TTL, &timeToLive, sizeof timeToLive);
    // A late reply to an earlier echo that timed out carries an older number and is not taken for
    // this one. After 65535 the count goes on at 0.
    ++_sequence;
    unsigned char request[kHeaderSize] = {ICMP_ECHO,
                                          0,
                                          0,
                                          0,
                                          static_cast<unsigned char>(_identifier >> 8),
                                          static_cast<unsigned char>(_identifier),
                                          static_cast<unsigned char>(_sequence >> 8),
                                          static_cast<unsigned char>(_sequence)};
    // The checksum bytes must still be zero while the sum is taken, so they are filled in
    // afterwards.
    const uint16_t sum = checksum(request, sizeof request);
    request[2] = static_cast<unsigned char>(sum >> 8);
    request[3] = static_cast<unsigned char>(sum);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    if (sendto(_fd, request, sizeof request, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) < 0)
        return false;

    // One deadline covers the whole wait, so unrelated packets do not prolong it.
    PollDeadline deadline(timeoutMilliseconds);
    unsigned char reply[1500];
    for (;;) {
        pollfd entry{_fd, POLLIN, 0};
        const int ready = poll(&entry, 1, deadline.remaining());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_DONTWAIT keeps the read from blocking past the deadline when poll reported a packet
        // that is then not there; EAGAIN simply leads back to poll.
        const ssize_t length =
            recvfrom(_fd, reply, sizeof reply, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (length < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (length > 0 && from.sin_addr.s_addr == target.s_addr && matchesReply(reply, length, target))
            return true;
    }
}

} // namespace platform::net
