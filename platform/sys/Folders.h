#pragma once

#include <string>

namespace platform::sys {

// The user's local application data: $XDG_DATA_HOME, else ~/.local/share (UTF-8 path, no trailing slash).
std::string localAppDataFolder();
// The folder of the running executable (from /proc/self/exe), no trailing slash.
std::string programFolder();
// The folder of the loaded file (program or shared library) that holds the address, no trailing slash;
// the program's folder when no loaded file holds it.
std::string moduleFolder(const void* address);

} // namespace platform::sys
