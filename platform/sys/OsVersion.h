#pragma once

#include <cstdint>
#include <string>

namespace platform::sys {

// The running system's version, in the shape of the system's version-information record: the kernel's
// release numbers and the system's name and release text.
struct OsVersion {
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    std::wstring name;
    std::wstring release;
};

OsVersion osVersion();

} // namespace platform::sys
