#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "basekit/Interval.h"
#include "basekit/UniqueID.h"
#include "vazava/StorageGroup.h"
#include "vazava/StorageGroupFile.h"
#include "vazava/storage/FileStorage.h"

// One listed storage file and the outcome of its opening.
struct StorageFileEntry {
    enum State : uint32_t { Registered = 0, Opened = 1, Rejected = 2, Missing = 3, Failed = 4 };

    std::string path;
    uint64_t fileSize = 0;
    Interval recordingInterval{DateTime(), DateTime()};
    uint32_t state = Registered;
};

// The storage files a descriptor lists, opened read-only and joined into one storage group.
class LocalStorageGroup {
public:
    LocalStorageGroup();
    ~LocalStorageGroup();
    LocalStorageGroup(const LocalStorageGroup&) = delete;
    LocalStorageGroup& operator=(const LocalStorageGroup&) = delete;

    bool open(const std::string& descriptorPath);
    bool openAll();
    int32_t addStorageFile(const std::string& path);
    void openStorageFile(int32_t index);
    bool hasOpenedStorage() const;
    void closeAll();
    uint64_t totalSize();

    StorageGroup& group() { return _group; }
    StorageGroupFile& descriptor() { return _descriptor; }
    const std::map<int32_t, StorageFileEntry>& entries() const { return _storageFiles; }

private:
    // A member path: relative ones are taken from the descriptor's folder.
    std::string resolve(const std::string& path) const;
    bool isOpenedElsewhere(int32_t index, const std::string& path) const;

    int32_t _nextIndex = 0;
    UniqueID _groupID;
    StorageGroupFile _descriptor;
    std::map<int32_t, StorageFileEntry> _storageFiles;
    std::map<int32_t, std::unique_ptr<FileStorage>> _fileStorages;
    StorageGroup _group;
};
