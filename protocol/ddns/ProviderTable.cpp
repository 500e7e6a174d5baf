/*
 * Fills the provider table once, in the constructor, from the ini file; afterwards it is only
 * read. Entries sit at the array position equal to their id, so entry() needs no search. Each
 * server text goes through parseEndpoint, which splits off an optional port.
 */
#include "protocol/ddns/ProviderTable.h"

#include <cstdlib>

#include "platform/sys/IniFile.h"
#include "protocol/ddns/DdnsException.h"

namespace {

constexpr const char* SECTION = "DDNS";
constexpr std::size_t MAX_HOST_TEXT = 255;

// "name" or "name:port"; a port that is not a number from 1 to 65535 keeps the default.
ProviderEndpoint parseEndpoint(const std::string& text, uint16_t defaultPort) {
    ProviderEndpoint endpoint{text, defaultPort};
    // The last colon splits the text: "ddns.example:8080" gives port 8080, while
    // "ddns.example:80x" loses its suffix and keeps the default port.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return endpoint;
    }
    endpoint.host = text.substr(0, colon);
    const std::string portText = text.substr(colon + 1);
    char* end = nullptr;
    const unsigned long port = std::strtoul(portText.c_str(), &end, 10);
    if (!portText.empty() && *end == '\0' && port >= 1 && port <= 65535) {
        endpoint.port = static_cast<uint16_t>(port);
    }
    return endpoint;
}

ProviderEndpoint readEndpoint(const platform::sys::IniFile& ini, const std::string& key,
                              const std::string& placeholder, uint16_t defaultPort) {
    return parseEndpoint(ini.getString(SECTION, key.c_str(), placeholder.c_str(), MAX_HOST_TEXT), defaultPort);
}

} // namespace

// A new provider on another port than 80 needs its own case here.
uint16_t ProviderTable::defaultPort(int32_t id) {
    switch (id) {
    case PROVIDER_JUNIPER:
        return 7026;
    case PROVIDER_FESKA:
        return 2626;
    case PROVIDER_OAKT:
        return 8787;
    default:
        return 80;
    }
}

ProviderTable::ProviderTable(const std::string& appIniPath) {
    const platform::sys::IniFile ini(appIniPath);
    _entries[PROVIDER_NONE] = {PROVIDER_NONE, "N/A", "", {}};
    // Starts at 1 because entry 0 is filled by hand above and has no key in the file.
    for (int32_t id = 1; id < COUNT; ++id) {
        const std::string number = std::to_string(id);
        ProviderEntry& entry = _entries[static_cast<std::size_t>(id)];
        entry.id = id;
        // Without a "Host10" key, id 10 becomes "provider10.invalid" on port 7026, as the
        // placeholder has no colon.
        entry.server = readEndpoint(ini, "Host" + number, "provider" + number + ".invalid", defaultPort(id));
        entry.displayName = id == PROVIDER_SUMAC ? "SUMACDDNS" : entry.server.host;
        entry.hostName = id == PROVIDER_OAKT ? "www." + entry.server.host : entry.server.host;
    }
    _checkIp = readEndpoint(ini, "CheckIp", "checkip.invalid", 80);
}

const ProviderEntry& ProviderTable::entry(int32_t id) const {
    if (id < 0 || id >= COUNT) {
        THROW_DDNS(DdnsException::INTERNAL_ERROR);
    }
    return _entries[static_cast<std::size_t>(id)];
}
