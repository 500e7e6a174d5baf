/*
 * Makes a uniquely named folder and removes it with its content at the end.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TempDir::TempDir() {
    // mkdtemp replaces the six X's in place, so the string afterwards holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "dvrtest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    _path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

std::string TempDir::file(const std::string& name) const { return _path + "/" + name; }
