#include "CPlug.h"

#include "platform/sys/IniFile.h"

#include <dlfcn.h>

namespace {

constexpr std::size_t kMaxEqLength = 1023;

// The path of this library with its extension replaced by ".ini".
std::string settingsPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&settingsPath), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string path(info.dli_fname);
    std::size_t dot = path.rfind('.');
    std::size_t slash = path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    return path + ".ini";
}

const FfmpegApi kEmptyApi;

// Unloading the library deletes the loader, which frees every library it loaded.
struct ProcessDetach {
    ~ProcessDetach() { CPlug::destroyInstance(); }
} processDetach;

} // namespace

CPlug::CPlug() : _iniPath(settingsPath()) {
    platform::sys::IniFile ini(_iniPath);
    _settings.threadCount = ini.getInt("DECODER", "thread_count", 1);
    _settings.eq = ini.getString("FILTER", "eq", "", kMaxEqLength);
}

void CPlug::load(const char* directory) {
    CMonitor::Owner owner(_monitor);
    if (_api)
        return;
    auto api = std::make_unique<FfmpegApi>();
    api->load(directory);
    _api = std::move(api);
}

const FfmpegApi& CPlug::api() const {
    return _api ? *_api : kEmptyApi;
}
