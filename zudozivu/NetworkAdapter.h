#pragma once

#include "platform/net/NetworkAdapters.h"

#include <functional>
#include <string>
#include <vector>

namespace zudozivu {

// One adapter of the system's list, read as the adapter selection reads it.
class NetworkAdapter {
public:
    explicit NetworkAdapter(platform::net::AdapterInfo info) : _info(std::move(info)) {}

    // The i-th entry (0-based); empty when there is none.
    std::string IpAddress(std::size_t i) const;
    std::string SubnetMask(std::size_t i) const;
    std::string Gateway(std::size_t i) const;
    std::string DnsServer(std::size_t i) const;
    const std::string& Description() const { return _info.description; }
    uint32_t Type() const { return _info.type; }
    // The hardware address as "%02X" per byte, without separators.
    std::string MacAddress() const;

private:
    platform::net::AdapterInfo _info;
};

// The source of the adapter list: the system's, or a test's.
using AdapterSource = std::function<std::vector<platform::net::AdapterInfo>()>;

std::vector<NetworkAdapter> GetAdapterList(const AdapterSource& source);

} // namespace zudozivu
