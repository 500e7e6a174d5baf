#pragma once

#include <array>
#include <cstdint>
#include <string>

// Provider ids of the DDNS clients.
enum ProviderId : int32_t {
    PROVIDER_NONE = 0,
    PROVIDER_DYNDNS = 1,
    PROVIDER_TREVOLO = 2,
    PROVIDER_DVR_ZUDOZIVU = 3,
    PROVIDER_UNSERVED = 4,
    PROVIDER_OLBARIN = 5,
    PROVIDER_SUMAC = 6,
    PROVIDER_LINDEN = 7,
    PROVIDER_CHANGE_IP = 8,
    PROVIDER_DVR_NAME = 9,
    PROVIDER_JUNIPER = 10,
    PROVIDER_FESKA = 11,
    PROVIDER_OAKT = 12,
};

// Where a provider's server listens.
struct ProviderEndpoint {
    std::string host;
    uint16_t port = 0;
};

struct ProviderEntry {
    int32_t id = 0;
    std::string displayName;
    // The provider's server host as the table lists it ("www." and the domain for the Oakt provider).
    std::string hostName;
    // The provider domain and the port its clients connect to.
    ProviderEndpoint server;
};

// The providers by id, read from section DDNS of an app.ini: "Host<id>" (1 to 12) and "CheckIp", each
// "name" or "name:port". A missing key gives a name under ".invalid", which never resolves.
class ProviderTable {
public:
    static constexpr int32_t COUNT = 13;

    explicit ProviderTable(const std::string& appIniPath);

    // Raises DdnsException code 0 for an id outside 0 to 12.
    const ProviderEntry& entry(int32_t id) const;
    // The check-IP web server of the common HTTP client.
    const ProviderEndpoint& checkIpServer() const { return _checkIp; }

    // The port a provider's server listens on unless app.ini names one.
    static uint16_t defaultPort(int32_t id);

private:
    std::array<ProviderEntry, COUNT> _entries;
    ProviderEndpoint _checkIp;
};
