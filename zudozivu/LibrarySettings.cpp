/*
 * Reads the settings from an INI file whose path is derived from the library's own location, and
 * turns the web server setting into a host and port.
 */
#include "LibrarySettings.h"

#include "platform/sys/IniFile.h"

#include <cstdlib>
#include <dlfcn.h>

namespace zudozivu {

namespace {
constexpr const char* kSection = "ZUDOZIVU";
constexpr std::size_t kMaxSettingLength = 255;
constexpr uint16_t kHttpPort = 80;
} // namespace

LibrarySettings LibrarySettings::read(const std::string& iniPath) {
    platform::sys::IniFile ini(iniPath);
    LibrarySettings settings;
    // The member's initial value is passed as the fallback, so the defaults stay in the struct
    // alone.
    settings.anonymousPassword =
        ini.getString(kSection, "AnonymousPassword", settings.anonymousPassword.c_str(), kMaxSettingLength);
    settings.probeTarget =
        ini.getString(kSection, "ProbeTarget", settings.probeTarget.c_str(), kMaxSettingLength);
    settings.webServer = ini.getString(kSection, "WebServer", "", kMaxSettingLength);
    return settings;
}

LibrarySettings::Server LibrarySettings::serverFor(const std::string& domain) const {
    if (webServer.empty())
        return {"www." + domain, kHttpPort};
    const std::size_t colon = webServer.rfind(':');
    if (colon == std::string::npos)
        return {webServer, kHttpPort};
    // Text without digits gives 0, and 0 or a value above 65535 falls back to port 80: "host:8080"
    // gives 8080, "host:70000" gives 80.
    const long port = std::strtol(webServer.c_str() + colon + 1, nullptr, 10);
    return {webServer.substr(0, colon), port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : kHttpPort};
}

std::string SettingsPathBesideLibrary() {
    Dl_info info{};
    // Looking up an address inside this library yields the library's file, not the host program's.
    if (dladdr(reinterpret_cast<void*>(&SettingsPathBesideLibrary), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string path(info.dli_fname);
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // Only a dot after the last slash belongs to the file name: "/opt/lib.d/zudo" keeps its folder
    // intact, while "libx.so.1" becomes "libx.so.ini".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    return path + ".ini";
}

} // namespace zudozivu
