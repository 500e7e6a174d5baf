/*
 * Opens a copy of the built library in the given folder and fills the eight function members by
 * their exported names, which are therefore looked up at run time and not by the linker.
 */
#include "ZudozivuLibrary.h"

ZudozivuLibrary::ZudozivuLibrary(const std::filesystem::path& folder, const std::string& settings)
    : _copy(ZUDOZIVU_LIBRARY_PATH, folder, settings) {
    _copy.bind(InitDDNSInfo, "DDNS_InitDDNSInfo");
    _copy.bind(SetDDNSServer, "DDNS_SetDDNSServer");
    _copy.bind(RegisterDDNSInfo, "DDNS_RegisterDDNSInfo");
    _copy.bind(UpdateDDNSInfo, "DDNS_UpdateDDNSInfo");
    _copy.bind(RemoveDDNSInfo, "DDNS_RemoveDDNSInfo");
    _copy.bind(ClearDDNSInfo, "DDNS_ClearDDNSInfo");
    _copy.bind(IsValidUser, "DDNS_IsValidUser");
    _copy.bind(SetDeviceLoginInfo, "DDNS_SetDeviceLoginInfo");
}
