#pragma once

#include <cstdint>
#include <string>

struct AvahiSimplePoll;
struct AvahiClient;
struct AvahiHostNameResolver;

// The IPv4 address of a host name announced on the local network, asked of the discovery daemon's host-name
// resolver on one interface. Nothing else resolves ".local" names unless the system was set up for it.
class HostAddressResolver {
public:
    HostAddressResolver(const std::string& host, uint32_t interfaceIndex);
    ~HostAddressResolver();
    HostAddressResolver(const HostAddressResolver&) = delete;
    HostAddressResolver& operator=(const HostAddressResolver&) = delete;

    // Serves the daemon's answers for at most the time; true once the look-up has ended either way.
    bool step(int32_t milliseconds);
    bool isFinished() const { return _finished; }
    // The dotted address; empty while unknown or when the look-up failed.
    const std::string& address() const { return _address; }

    // The dotted form of a text that already is an IPv4 address, else empty.
    static std::string numericAddress(const std::string& host);

private:
    struct Callbacks;

    AvahiSimplePoll* _poll = nullptr;
    AvahiClient* _client = nullptr;
    AvahiHostNameResolver* _resolver = nullptr;
    bool _finished = false;
    std::string _address;
};
