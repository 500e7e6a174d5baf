/*
 * Gives indexed, text-valued access to the adapter data delivered by the platform layer. The four
 * indexed getters share one helper that does the bounds check, so callers can ask for an entry
 * without knowing how many there are.
 */
#include "NetworkAdapter.h"

#include <cstdio>

namespace zudozivu {

namespace {
// An index at or past the end gives an empty string, and the field function is not called.
template <class List, class Field> std::string entry(const List& list, std::size_t i, Field field) {
    return i < list.size() ? field(list[i]) : std::string();
}
} // namespace

std::string NetworkAdapter::IpAddress(std::size_t i) const {
    return entry(_info.addresses, i, [](const auto& pair) { return pair.address; });
}

std::string NetworkAdapter::SubnetMask(std::size_t i) const {
    return entry(_info.addresses, i, [](const auto& pair) { return pair.mask; });
}

std::string NetworkAdapter::Gateway(std::size_t i) const {
    return entry(_info.gateways, i, [](const std::string& text) { return text; });
}

std::string NetworkAdapter::DnsServer(std::size_t i) const {
    return entry(_info.dnsServers, i, [](const std::string& text) { return text; });
}

std::string NetworkAdapter::MacAddress() const {
    std::string text;
    char pair[3];
    for (uint8_t byte : _info.hardwareAddress) {
        // Bytes 00, 1A, 2B give "001A2B".
        std::snprintf(pair, sizeof pair, "%02X", byte);
        text += pair;
    }
    return text;
}

std::vector<NetworkAdapter> GetAdapterList(const AdapterSource& source) {
    std::vector<NetworkAdapter> adapters;
    // The returned list lives until the loop ends, so its entries can be moved out instead of
    // copied.
    for (auto& info : source())
        adapters.emplace_back(std::move(info));
    return adapters;
}

} // namespace zudozivu
