#pragma once

#include <cstdint>
#include <string>

namespace platform::ui {

// The fixed version information of a program file: major, minor, build, revision.
struct FileVersion {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    uint16_t revision = 0;
};

// The version record that our own binaries carry (the project's version), as read from a file by
// readFileVersion.
const FileVersion& ownFileVersion();

// Reads the version record of an ELF program or library (UTF-8 path). False, leaving `version` as it is,
// when the file cannot be read or carries no record.
bool readFileVersion(const std::string& path, FileVersion& version);

} // namespace platform::ui
