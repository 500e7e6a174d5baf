/*
 * Appends time-stamped entries to a text file, opening and closing it for each one. The size noted
 * after a write decides whether the next write first moves the file aside.
 */
#include "LogFile.h"

#include "platform/sys/Folders.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace zudozivu {

namespace {
constexpr int64_t kRotationSize = 0x100000;
}

LogFile::LogFile(std::string folder) : _folder(std::move(folder)) {}

std::string LogFile::DefaultFolder() {
    return platform::sys::localAppDataFolder() + "/Zudozivu";
}

std::string LogFile::path() const {
    return _folder + "/Zudozivu.txt";
}

std::string LogFile::oldPath() const {
    return _folder + "/Zudozivu-old.txt";
}

void LogFile::WriteLog(const std::string& text) {
    const std::time_t now = std::time(nullptr);
    std::error_code error;
    std::filesystem::create_directories(_folder, error);
    // The size starts at 0, so the first write of a process does not rotate. From 1048576 bytes
    // on, the current file replaces the old one.
    if (_size >= kRotationSize) {
        std::filesystem::remove(oldPath(), error);
        std::filesystem::rename(path(), oldPath(), error);
    }
    std::FILE* file = std::fopen(path().c_str(), "a");
    if (file == nullptr)
        return;
    char stamp[64] = {};
    ctime_r(&now, stamp);
    // ctime_r ends its text with a line break, so a blank line separates the stamp from the entry.
    std::fprintf(file, "%s\n<< %s >>\n", stamp, text.c_str());
    std::fflush(file);
    _size = std::ftell(file);
    std::fclose(file);
}

void LogFile::LogError(const char* name, unsigned error) {
    char text[128];
    std::snprintf(text, sizeof text, "%s failed: GetLastError returned %u\n", name, error);
    WriteLog(text);
}

} // namespace zudozivu
