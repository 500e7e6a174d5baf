#pragma once

#include <cstdint>
#include <string>

namespace zudozivu {

// The library's settings, read from the INI file beside it (section [ZUDOZIVU]).
struct LibrarySettings {
    // AnonymousPassword: the password of a registration without an account.
    std::string anonymousPassword = "HoRsEtAiLqU";
    // ProbeTarget: the IPv4 address whose echo tells that the internet is reachable.
    std::string probeTarget = "8.8.8.8";
    // WebServer: "host:port" of the provider's web server; empty: "www." and the provider domain, port 80.
    std::string webServer;

    static LibrarySettings read(const std::string& iniPath);

    struct Server {
        std::string host;
        uint16_t port;
    };
    // Where the requests for the provider domain go.
    Server serverFor(const std::string& domain) const;
};

// The path of this library with its extension replaced by ".ini".
std::string SettingsPathBesideLibrary();

} // namespace zudozivu
