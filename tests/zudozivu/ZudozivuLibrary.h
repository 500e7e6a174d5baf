#pragma once

#include "Zudozivu.h"
#include "support/LibraryCopy.h"

#include <filesystem>
#include <string>

// A private copy of the built library, bound by name as its callers do. Each copy has its own
// registration record and reads the settings file beside it.
class ZudozivuLibrary {
public:
    explicit ZudozivuLibrary(const std::filesystem::path& folder, const std::string& settings = {});

    bool unload() { return _copy.unload(); }

    decltype(&::DDNS_InitDDNSInfo) InitDDNSInfo = nullptr;
    decltype(&::DDNS_SetDDNSServer) SetDDNSServer = nullptr;
    decltype(&::DDNS_RegisterDDNSInfo) RegisterDDNSInfo = nullptr;
    decltype(&::DDNS_UpdateDDNSInfo) UpdateDDNSInfo = nullptr;
    decltype(&::DDNS_RemoveDDNSInfo) RemoveDDNSInfo = nullptr;
    decltype(&::DDNS_ClearDDNSInfo) ClearDDNSInfo = nullptr;
    decltype(&::DDNS_IsValidUser) IsValidUser = nullptr;
    decltype(&::DDNS_SetDeviceLoginInfo) SetDeviceLoginInfo = nullptr;

private:
    LibraryCopy _copy;
};
