#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/sys/ProcessStart.h"

// The three files a self-playing backup puts in front of its storage, taken from the program's folder:
// the loader program, the tar tool and the player archive. They come with an installation and are not
// part of this system. Header-only, so that the program that offers the backup checks for them too.
namespace executablesiblings {
// By the names the system gives them, in the order they are written.
inline constexpr std::array<const char*, 3> kNames = {"Kestrun.exe", "tar.exe", "Kestview.tar"};

// The file of the name in the folder, by its Linux name.
inline std::string pathOf(const std::string& folder, const char* name) {
    return folder + "/" + platform::sys::linuxFileName(name);
}

// The paths of those that are not files in the folder, in that order.
inline std::vector<std::string> missing(const std::string& folder) {
    std::vector<std::string> paths;
    for (const char* name : kNames) {
        std::string path = pathOf(folder, name);
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}
} // namespace executablesiblings
