#pragma once

#include "Monitor.h"

#include <string>

namespace zudozivu {

// Reachability by one ICMP echo to the target (a dotted IPv4 address or a host name).
class IcmpProbe : public ReachabilityProbe {
public:
    explicit IcmpProbe(std::string target);

    bool loaded() const { return _loaded; }
    bool Probe() override;
    // The probe of an address text, for any target.
    bool Probe(const std::string& address);

private:
    std::string _target;
    bool _loaded;
};

// The system's address-change notices.
class NetlinkChangeSource : public AddressChangeSource {
public:
    bool ok() const override { return _watch.ok(); }
    Wait wait(int milliseconds, const platform::net::WakeEvent& stop) override {
        return _watch.wait(milliseconds, stop);
    }

private:
    platform::net::AddressChangeWatch _watch;
};

} // namespace zudozivu
