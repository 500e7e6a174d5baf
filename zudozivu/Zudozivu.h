#pragma once

#include <cstdint>

#if defined(ZUDOZIVU_BUILD)
#define ZUDOZIVU_EXPORT __attribute__((visibility("default")))
#else
#define ZUDOZIVU_EXPORT
#endif

// The DDNS registration library's exported functions. Texts are zero-terminated UTF-8; the notify
// window is a window handle of the calling program's window layer, 0 for none.
extern "C" {
ZUDOZIVU_EXPORT int DDNS_InitDDNSInfo(int kind, const char* textOne, const char* textTwo,
                                      uintptr_t notifyWindow);
ZUDOZIVU_EXPORT int DDNS_SetDDNSServer(const char* domain);
ZUDOZIVU_EXPORT int DDNS_RegisterDDNSInfo(const char* hostName, const char* userId, const char* password,
                                          int portOne, int portTwo);
ZUDOZIVU_EXPORT int DDNS_UpdateDDNSInfo();
ZUDOZIVU_EXPORT int DDNS_RemoveDDNSInfo();
ZUDOZIVU_EXPORT void DDNS_ClearDDNSInfo();
ZUDOZIVU_EXPORT int DDNS_IsValidUser(const char* userId);
ZUDOZIVU_EXPORT int DDNS_SetDeviceLoginInfo(const char* first, const char* second, const char* third);
}
