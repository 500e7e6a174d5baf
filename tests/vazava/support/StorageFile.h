#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

// A file in a fresh temporary folder with a read-write handle bound to the asynchronous I/O.
class StorageFile {
public:
    explicit StorageFile(const std::string& folder = "");
    StorageFile(const StorageFile&) = delete;
    StorageFile& operator=(const StorageFile&) = delete;
    ~StorageFile();

    const std::string& path() const { return _path; }
    int32_t handle() const { return _handle; }
    // Reopens the handle (after the file was changed behind its back, for one).
    void reopen();

    // The file's bytes as they are on disk.
    std::vector<uint8_t> bytes(uint64_t offset, uint32_t length) const;
    uint64_t size() const;
    void patch(uint64_t offset, const std::vector<uint8_t>& bytes) const;
    void truncate(uint64_t size) const;

private:
    TempDir _dir;
    std::string _path;
    int32_t _handle = -1;
};
