#pragma once

#include <cstdint>
#include <string>

namespace platform::sys {

// The running system's version, in the shape of the system's version-information record: the kernel's
// release numbers, the system's name and release text, and the machine's architecture ("x86_64", ...).
// Everything stays empty when the system cannot tell (known false).
struct OsVersion {
    bool known = false;
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    std::wstring name;
    std::wstring release;
    std::wstring machine;
};

OsVersion osVersion();
// The version of the system's name, release text ("6.1.0-18-amd64": 6, 1, build 0) and machine.
OsVersion osVersionOf(const char* name, const char* release, const char* machine);

} // namespace platform::sys
