#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basekit/UniqueID.h"
#include "vazava/storage/WinFile.h"

// The descriptor of a storage group kept in files: its repository, the storage that recorded last, the
// last recording section and the member storage files. Read only.
class StorageGroupFile {
public:
    // Larger descriptors are refused.
    static constexpr uint64_t MaxSize = 1024 * 1024;

    // Reads and checks the descriptor; false when it is missing, too large or not valid.
    bool read(const std::string& path);
    void close() { _file.close(); }

    const std::string& path() const { return _path; }
    const std::string& version() const { return _version; }
    const UniqueID& repositoryID() const { return _repositoryID; }
    const UniqueID& lastStorageID() const { return _lastStorageID; }
    int32_t lastRecordingSectionID() const { return _lastRecordingSectionID; }
    // Member paths as written in the descriptor.
    const std::vector<std::string>& storageFiles() const { return _storageFiles; }

    // The decimal value of a text as the C library reads it, clamped to the 32-bit range.
    static int32_t decimalOf(const std::string& text);
    // Reads the descriptor's text; false when it is not valid.
    bool readText(const std::string& text);

private:
    WinFile _file;
    std::string _path;
    std::string _version;
    UniqueID _repositoryID;
    UniqueID _lastStorageID;
    int32_t _lastRecordingSectionID = 0;
    std::vector<std::string> _storageFiles;
};
