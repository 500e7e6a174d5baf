/*
 * Supplies the defaults that provider clients share: neutral answers for optional operations,
 * reply words, adapter data and DNS lookup. Adapter lists come from a replaceable source that is
 * asked anew at each call, so nothing but the last hardware address is kept.
 */
#include "protocol/ddns/Zudozivu.h"

#include <algorithm>

#include "basekit/socket/SocketAddress.h"
#include "basekit/socket/SocketAddressException.h"
#include "protocol/ddns/DdnsException.h"

namespace {
constexpr std::size_t IP_ADDRESS_LENGTH = 15;
}

Zudozivu::Zudozivu(int32_t providerId) : _providerId(providerId), _adapters(platform::net::listAdapters) {}

// Reports success without contacting a server.
bool Zudozivu::keepAlive(const char*, const char*, const char*, const char*, uint16_t, uint16_t) {
    return true;
}

void Zudozivu::updateLoginInfo(const char*, const char*, const char*) {}

bool Zudozivu::isValidUser(const char*) const {
    return true;
}

const char* Zudozivu::errorText(int32_t code) {
    // The position is the exception code, so 3 gives "badauth"; the order must not change.
    static const char* const words[] = {"interr", "netfail", "dnserr", "badauth", "nohost", "ProductIDfail", "Dup"};
    if (code < 0 || code >= static_cast<int32_t>(std::size(words))) {
        return "Unknown";
    }
    return words[code];
}

std::string Zudozivu::localIpAddress() const {
    const std::vector<platform::net::AdapterInfo> adapters = _adapters();
    // The position is checked against the current list, which may have shrunk since it was set.
    if (_adapterPosition < 0 || static_cast<std::size_t>(_adapterPosition) >= adapters.size()) {
        return "0.0.0.0";
    }
    const auto& addresses = adapters[static_cast<std::size_t>(_adapterPosition)].addresses;
    if (addresses.empty()) {
        return "0.0.0.0";
    }
    return addresses.front().address.substr(0, IP_ADDRESS_LENGTH);
}

MacAddress Zudozivu::macAddress() {
    const std::vector<platform::net::AdapterInfo> adapters = _adapters();
    if (!adapters.empty()) {
        const std::vector<uint8_t>& hardware = adapters.front().hardwareAddress;
        // Cleared first, so that a shorter address leaves no bytes of the previous one behind.
        _mac.fill(0);
        std::copy_n(hardware.begin(), std::min(hardware.size(), _mac.size()), _mac.begin());
    }
    return _mac;
}

void Zudozivu::resolveName(const char* name, char* result) {
    SocketAddress address;
    try {
        // Only the address matters here, hence port 0; a null name is looked up as empty text.
        address.setAddress(name != nullptr ? name : "", 0);
    } catch (const SocketAddressException&) {
        THROW_DDNS(DdnsException::NETWORK_FAILURE);
    }
    copyBounded(result, address.getIpAddress(), IP_ADDRESS_LENGTH);
}
