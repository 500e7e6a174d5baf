#pragma once

#include <cstdint>
#include <string>

namespace zudozivu {

// The library's log "Zudozivu.txt", with the previous one kept as "Zudozivu-old.txt". The folder is
// created when missing; an entry that cannot be written is dropped.
class LogFile {
public:
    explicit LogFile(std::string folder);

    // "Zudozivu" under the user's local application data.
    static std::string DefaultFolder();

    void WriteLog(const std::string& text);
    void LogError(const char* name, unsigned error);

    std::string path() const;
    std::string oldPath() const;

private:
    std::string _folder;
    int64_t _size = 0; // as found after this process's last write
};

} // namespace zudozivu
