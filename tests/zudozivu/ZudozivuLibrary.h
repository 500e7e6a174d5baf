#pragma once

#include "Zudozivu.h"

#include <filesystem>
#include <string>

// A private copy of the built library, loaded with dlopen and bound by name. Each copy has its own
// registration record and reads the settings file beside it.
class ZudozivuLibrary {
public:
    // Copies the library into `folder`, writes `settings` beside it when not empty, and loads it.
    explicit ZudozivuLibrary(const std::filesystem::path& folder, const std::string& settings = {});
    ~ZudozivuLibrary();
    ZudozivuLibrary(const ZudozivuLibrary&) = delete;
    ZudozivuLibrary& operator=(const ZudozivuLibrary&) = delete;

    // Unloads the copy; answers whether it is gone from the process.
    bool unload();

    decltype(&::DDNS_InitDDNSInfo) InitDDNSInfo = nullptr;
    decltype(&::DDNS_SetDDNSServer) SetDDNSServer = nullptr;
    decltype(&::DDNS_RegisterDDNSInfo) RegisterDDNSInfo = nullptr;
    decltype(&::DDNS_UpdateDDNSInfo) UpdateDDNSInfo = nullptr;
    decltype(&::DDNS_RemoveDDNSInfo) RemoveDDNSInfo = nullptr;
    decltype(&::DDNS_ClearDDNSInfo) ClearDDNSInfo = nullptr;
    decltype(&::DDNS_IsValidUser) IsValidUser = nullptr;
    decltype(&::DDNS_SetDeviceLoginInfo) SetDeviceLoginInfo = nullptr;

private:
    std::filesystem::path _path;
    void* _handle = nullptr;
};
