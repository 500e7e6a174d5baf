/*
 * Builds the adapter list from three sources: the kernel's interface addresses, the resolver's
 * configuration and the routing table. The interface entries are first merged by name, since one
 * adapter appears once for each of its addresses. DNS servers and gateways are then added to the
 * merged adapters, and the result is sorted by index. Both parsers take a stream, and one that
 * could not be opened just gives an empty result.
 */
#include "platform/net/NetworkAdapters.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sstream>

namespace platform::net {

namespace {

std::string dotted(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// A missing address or one of another family becomes the zero address, so callers can pass a
// netmask that may be null.
std::string dotted(const sockaddr* address) {
    if (address == nullptr || address->sa_family != AF_INET)
        return "0.0.0.0";
    return dotted(reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
}

// Wireless adapters report the Ethernet hardware type as well, so they are told apart by the
// entries that sysfs keeps for them. The error code overload makes a failed look count as absent
// instead of throwing.
uint32_t typeOf(const std::string& name, unsigned short hardwareType) {
    if (hardwareType == ARPHRD_PPP)
        return kAdapterTypePpp;
    if (hardwareType != ARPHRD_ETHER)
        return kAdapterTypeOther;
    std::error_code error;
    const std::filesystem::path sys = std::filesystem::path("/sys/class/net") / name;
    if (std::filesystem::exists(sys / "wireless", error) || std::filesystem::exists(sys / "phy80211", error))
        return kAdapterTypeWireless;
    return kAdapterTypeEthernet;
}

// The whole text must be hexadecimal: "1F" gives 31, while "1G" and an empty text are refused.
bool parseHex(const std::string& text, unsigned long& value) {
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 16);
    return !text.empty() && *end == '\0';
}

} // namespace

std::vector<std::string> parseResolvConf(std::istream& in) {
    std::vector<std::string> servers;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword, value;
        in_addr address{};
        // Only IPv4 text passes inet_pton here, so IPv6 servers are left out, as are comments and
        // other keywords.
        if (words >> keyword >> value && keyword == "nameserver" &&
            inet_pton(AF_INET, value.c_str(), &address) == 1)
            servers.push_back(dotted(address));
    }
    return servers;
}

std::map<std::string, std::vector<std::string>> parseRouteTable(std::istream& in) {
    constexpr unsigned long kGatewayFlag = 0x2;
    std::map<std::string, std::vector<std::string>> gateways;
    std::string line;
    std::getline(in, line); // column titles
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, destinationText, gatewayText, flagsText;
        unsigned long destination = 0, gateway = 0, flags = 0;
        if (!(words >> name >> destinationText >> gatewayText >> flagsText) ||
            !parseHex(destinationText, destination) || !parseHex(gatewayText, gateway) ||
            !parseHex(flagsText, flags))
            continue;
        // A default route has destination 0; without the gateway flag its gateway column names no
        // router.
        if (destination != 0 || (flags & kGatewayFlag) == 0)
            continue;
        // The kernel prints the address as the number it stores, which is in network order already.
        in_addr address{};
        // On a little-endian machine "0101A8C0" is stored as the bytes C0 A8 01 01, which reads as
        // 192.168.1.1.
        address.s_addr = static_cast<in_addr_t>(gateway);
        gateways[name].push_back(dotted(address));
    }
    return gateways;
}

std::vector<AdapterInfo> listAdapters() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::map<std::string, AdapterInfo> byName;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface can come without an address, and the family checks below read through the
        // pointer.
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0 || entry->ifa_addr == nullptr)
            continue;
        // The first entry of a name creates the adapter, later ones add to it. An adapter with
        // only IPv6 addresses is therefore listed too, with no addresses.
        AdapterInfo& adapter = byName[entry->ifa_name];
        adapter.name = adapter.description = entry->ifa_name;
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            // sll_addr has room for 8 bytes, while the length field could state more.
            const std::size_t length = std::min<std::size_t>(link->sll_halen, 8);
            adapter.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
            adapter.index = static_cast<uint32_t>(link->sll_ifindex);
            adapter.type = typeOf(adapter.name, link->sll_hatype);
        } else if (entry->ifa_addr->sa_family == AF_INET) {
            adapter.addresses.push_back({dotted(entry->ifa_addr), dotted(entry->ifa_netmask)});
        }
    }
    // Names and addresses have been copied into strings and vectors by now, so nothing points into
    // the list any more.
    freeifaddrs(list);

    std::ifstream resolvConf("/etc/resolv.conf");
    const std::vector<std::string> dnsServers = parseResolvConf(resolvConf);
    std::ifstream routes("/proc/net/route");
    const auto gateways = parseRouteTable(routes);
    std::vector<AdapterInfo> adapters;
    for (auto& [name, adapter] : byName) {
        // No link-layer entry supplied the index, so it is looked up by name.
        if (adapter.index == 0)
            adapter.index = if_nametoindex(name.c_str());
        // resolv.conf holds for the whole system, so each adapter gets the same servers.
        adapter.dnsServers = dnsServers;
        if (auto found = gateways.find(name); found != gateways.end())
            adapter.gateways = found->second;
        adapters.push_back(std::move(adapter));
    }
    // Adapters with equal indexes stay in the map's name order.
    std::stable_sort(adapters.begin(), adapters.end(),
                     [](const AdapterInfo& a, const AdapterInfo& b) { return a.index < b.index; });
    return adapters;
}

} // namespace platform::net
