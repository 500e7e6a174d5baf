/*
 * Asks the kernel for its identity and turns the three texts into a version record. The parsing
 * stands apart from the system call, so it also works on texts from elsewhere.
 */
#include "platform/sys/OsVersion.h"

#include <sys/utsname.h>

#include <cstdio>

#include "platform/sys/CodePage.h"

namespace platform::sys {

OsVersion osVersion() {
    struct utsname system {};
    if (::uname(&system) != 0) {
        return OsVersion();
    }
    return osVersionOf(system.sysname, system.release, system.machine);
}

OsVersion osVersionOf(const char* name, const char* release, const char* machine) {
    OsVersion version;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    // Parsing stops at the first part that does not fit and leaves the rest 0: "6.1-rc2" gives 6,
    // 1 and 0. The record counts as known even then.
    std::sscanf(release, "%u.%u.%u", &major, &minor, &build);
    version.majorVersion = major;
    version.minorVersion = minor;
    version.buildNumber = build;
    version.name = utf8ToWide(name);
    version.release = utf8ToWide(release);
    version.machine = utf8ToWide(machine);
    version.known = true;
    return version;
}

} // namespace platform::sys
