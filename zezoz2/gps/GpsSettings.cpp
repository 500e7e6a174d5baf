/*
 * Reads the map service's settings from an ini file over the built-in defaults and turns the tile
 * address into a script call for the map page.
 */
#include "zezoz2/gps/GpsSettings.h"

#include <cwchar>

#include "platform/sys/CodePage.h"
#include "platform/sys/IniFile.h"

namespace {
constexpr size_t kMaxText = 1024;
} // namespace

GpsSettings GpsSettings::read(const std::string& iniPath) {
    const platform::sys::IniFile ini(iniPath);
    GpsSettings settings;
    settings.tileAddress = ini.getString(kSection, "TileAddress", settings.tileAddress.c_str(), kMaxText);
    settings.checkHost = ini.getString(kSection, "CheckHost", settings.checkHost.c_str(), kMaxText);
    const int port = ini.getInt(kSection, "CheckPort", settings.checkPort);
    // Checked as an int before narrowing: 65979 cast to 16 bits would pass for port 443.
    if (port >= 1 && port <= 65535) {
        settings.checkPort = static_cast<uint16_t>(port);
    }
    return settings;
}

std::wstring GpsSettings::tilesScript() const {
    std::wstring script = L"setTiles(\"";
    // Letters and digits as they are, every other character as a UTF-16 escape: nothing of the text can
    // end the string.
    for (const char16_t unit : platform::sys::wideToUtf16(platform::sys::utf8ToWide(tileAddress))) {
        if ((unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') ||
            (unit >= u'a' && unit <= u'z')) {
            script += static_cast<wchar_t>(unit);
        } else {
            wchar_t escape[8];
            std::swprintf(escape, 8, L"\\u%04X", static_cast<unsigned>(unit));
            script += escape;
        }
    }
    return script + L"\")";
}
