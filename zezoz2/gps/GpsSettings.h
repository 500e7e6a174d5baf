#pragma once

#include <cstdint>
#include <string>

// The map service of the GPS panel (section "GPS" of "app.ini"): the tile address template of the map
// page, and the host and port whose answer tells that the service is reachable.
struct GpsSettings {
    static constexpr const char* kSection = "GPS";

    std::string tileAddress = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
    std::string checkHost = "tile.openstreetmap.org";
    uint16_t checkPort = 443;

    // The settings of the file; a missing key keeps its default, a port outside 1 to 65535 too.
    static GpsSettings read(const std::string& iniPath);
    // The map page's call that sets its tile address: the template as a script text of escapes only.
    std::wstring tilesScript() const;
};
