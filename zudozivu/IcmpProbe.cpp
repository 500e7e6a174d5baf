/*
 * Answers a reachability question with a single ICMP echo. The constructor checks once whether
 * echoes can be sent at all, and without that every probe returns false. The override probes the
 * stored target through the overload that takes an address.
 */
#include "IcmpProbe.h"

#include "platform/net/IcmpEcho.h"
#include "platform/sys/DebugSink.h"

#include <arpa/inet.h>
#include <netdb.h>

namespace zudozivu {

namespace {
constexpr int kTimeToLive = 255;
constexpr int kEchoTimeoutMs = 1000;
} // namespace

IcmpProbe::IcmpProbe(std::string target)
    : _target(std::move(target)), _loaded(platform::net::IcmpEcho().available()) {
    // The library has no windows: its message boxes become lines of the debug output.
    if (!_loaded)
        platform::sys::debugOutput("Error: Could not load ICMP.DLL\n");
}

bool IcmpProbe::Probe() {
    return Probe(_target);
}

bool IcmpProbe::Probe(const std::string& address) {
    if (!_loaded)
        return false;
    in_addr target{};
    // A dotted address is used directly; other text goes through a name lookup, whose first IPv4
    // result is taken. A failed lookup counts as unreachable.
    if (inet_pton(AF_INET, address.c_str(), &target) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
            return false;
        target = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    platform::net::IcmpEcho echo;
    return echo.echo(target, kTimeToLive, kEchoTimeoutMs);
}

} // namespace zudozivu
