#include "ZudozivuLibrary.h"

#include <dlfcn.h>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {
template <class F> void bind(void* handle, F& slot, const char* name) {
    slot = reinterpret_cast<F>(dlsym(handle, name));
    if (slot == nullptr)
        throw std::runtime_error(std::string("missing export ") + name);
}
} // namespace

ZudozivuLibrary::ZudozivuLibrary(const fs::path& folder, const std::string& settings)
    : _path(folder / "libZudozivu.so") {
    fs::create_directories(folder);
    fs::copy_file(ZUDOZIVU_LIBRARY_PATH, _path, fs::copy_options::overwrite_existing);
    if (!settings.empty())
        std::ofstream(folder / "libZudozivu.ini") << settings;
    _handle = dlopen(_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (_handle == nullptr)
        throw std::runtime_error(std::string("dlopen: ") + dlerror());
    bind(_handle, InitDDNSInfo, "DDNS_InitDDNSInfo");
    bind(_handle, SetDDNSServer, "DDNS_SetDDNSServer");
    bind(_handle, RegisterDDNSInfo, "DDNS_RegisterDDNSInfo");
    bind(_handle, UpdateDDNSInfo, "DDNS_UpdateDDNSInfo");
    bind(_handle, RemoveDDNSInfo, "DDNS_RemoveDDNSInfo");
    bind(_handle, ClearDDNSInfo, "DDNS_ClearDDNSInfo");
    bind(_handle, IsValidUser, "DDNS_IsValidUser");
    bind(_handle, SetDeviceLoginInfo, "DDNS_SetDeviceLoginInfo");
}

ZudozivuLibrary::~ZudozivuLibrary() {
    unload();
}

bool ZudozivuLibrary::unload() {
    if (_handle != nullptr)
        dlclose(_handle);
    _handle = nullptr;
    void* still = dlopen(_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still != nullptr)
        dlclose(still);
    return still == nullptr;
}
