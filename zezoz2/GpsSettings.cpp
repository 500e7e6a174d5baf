/*
 * Reads the map settings from an ini file and builds the file URL of a page that receives the tile
 * address as its query. Each setting starts from its default, which stays in force when the ini
 * gives no usable value.
 */
#include "zezoz2/GpsSettings.h"

#include <cctype>
#include <cstdio>

#include "platform/sys/IniFile.h"

namespace {
constexpr size_t kMaxText = 1024;

// Every byte but the unreserved ones (and the kept one) as %XX.
std::string percentEncoded(const std::string& text, char kept = '\0') {
    std::string encoded;
    // The unsigned type keeps bytes from 0x80 up non-negative, as isalnum and the two-digit %02X
    // require.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (kept != '\0' && c == kept)) {
            encoded += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof(escape), "%%%02X", c);
            encoded += escape;
        }
    }
    return encoded;
}
} // namespace

GpsSettings GpsSettings::read(const std::string& iniPath) {
    const platform::sys::IniFile ini(iniPath);
    GpsSettings settings;
    settings.tileAddress = ini.getString(kSection, "TileAddress", settings.tileAddress.c_str(), kMaxText);
    settings.checkHost = ini.getString(kSection, "CheckHost", settings.checkHost.c_str(), kMaxText);
    const int port = ini.getInt(kSection, "CheckPort", settings.checkPort);
    // Checked before narrowing, since 70000 would wrap to 4464 as a uint16_t.
    if (port >= 1 && port <= 65535) {
        settings.checkPort = static_cast<uint16_t>(port);
    }
    return settings;
}

std::string GpsSettings::pageUrl(const std::string& folder, const std::string& file) const {
    // Slashes stay in the path as folder separators but become %2F in the query value.
    return "file://" + percentEncoded(folder + "/" + file, '/') + "?tiles=" + percentEncoded(tileAddress);
}
