/*
 * Finds the running program's folder and reads text files as wide text, with an empty string for a
 * path or file that cannot be had.
 */
#include "HostFiles.h"

#include "AnsiText.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

std::string HostProgramFolder() {
    std::error_code error;
    // The link names the executable even when this code runs from a shared library.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty())
        return {};
    return program.parent_path().string();
}

std::u16string ReadTextFile(const std::string& path) {
    if (path.empty())
        return {};
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return {};
    // Bytes "ab", 0, "cd" give "ab".
    const size_t end = bytes.find('\0');
    if (end != std::string::npos)
        bytes.resize(end);
    return FromAnsi(bytes);
}
