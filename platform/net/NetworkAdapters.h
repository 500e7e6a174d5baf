#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace platform::net {

// Adapter type numbers of the system's adapter list.
constexpr uint32_t kAdapterTypeOther = 1;
constexpr uint32_t kAdapterTypeEthernet = 6;
constexpr uint32_t kAdapterTypePpp = 23;
constexpr uint32_t kAdapterTypeWireless = 71;

struct AddressAndMask {
    std::string address; // dotted IPv4
    std::string mask;
};

// One adapter. Linux keeps no WINS, DHCP or lease data, so those fields stay empty or 0.
struct AdapterInfo {
    std::string name;
    std::string description;
    std::string primaryWins, secondaryWins, dhcpServer;
    uint32_t index = 0;
    uint32_t type = kAdapterTypeOther;
    uint32_t dhcpEnabled = 0;
    uint32_t hasWins = 0;
    std::vector<std::string> dnsServers;
    std::vector<AddressAndMask> addresses; // in the kernel's order
    std::vector<std::string> gateways;
    int64_t leaseObtained = 0, leaseExpires = 0;
    std::vector<uint8_t> hardwareAddress; // at most 8 bytes
};

// The computer's adapters in index order, loopback left out.
std::vector<AdapterInfo> listAdapters();

// The IPv4 name servers of a resolv.conf, in file order.
std::vector<std::string> parseResolvConf(std::istream& in);
// The gateways of the default routes in /proc/net/route's format, by interface name.
std::map<std::string, std::vector<std::string>> parseRouteTable(std::istream& in);

} // namespace platform::net
