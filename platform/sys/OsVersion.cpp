#include "platform/sys/OsVersion.h"

#include <sys/utsname.h>

#include <cstdio>

#include "platform/sys/CodePage.h"

namespace platform::sys {

OsVersion osVersion() {
    OsVersion version;
    struct utsname system {};
    if (::uname(&system) != 0) {
        return version;
    }
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    std::sscanf(system.release, "%u.%u.%u", &major, &minor, &build);
    version.majorVersion = major;
    version.minorVersion = minor;
    version.buildNumber = build;
    version.name = utf8ToWide(system.sysname);
    version.release = utf8ToWide(system.release);
    return version;
}

} // namespace platform::sys
