/*
 * Finds folders from the environment, the user database and the loader. Each lookup has a
 * fallback, so a path is answered even when the first source gives nothing; the module lookup
 * falls back to the program's folder.
 */
#include "platform/sys/Folders.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

namespace platform::sys {

std::string localAppDataFolder() {
    // A relative value is ignored, since it would change meaning with the working folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : "/tmp";
    }
    return std::string(home) + "/.local/share";
}

std::string programFolder() {
    char path[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    std::string exe(path, static_cast<size_t>(length));
    const size_t slash = exe.rfind('/');
    // A program directly in the root keeps its slash: "/app" gives "/", while "/opt/dvr/app" gives
    // "/opt/dvr".
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string moduleFolder(const void* address) {
    Dl_info info{};
    // A name without a slash says nothing about the folder, as when the program was started by its
    // bare name.
    if (!::dladdr(address, &info) || !info.dli_fname || !std::strchr(info.dli_fname, '/')) {
        return programFolder();
    }
    std::string file(info.dli_fname);
    const size_t slash = file.rfind('/');
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

} // namespace platform::sys
