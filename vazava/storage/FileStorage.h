#pragma once

#include <cstdint>

#include "vazava/AutoIncreasingFreePageAllocator.h"
#include "vazava/Storage.h"

// A storage held in one file (a backup written here, or a file of a local storage group), growing at
// its end. Its changes are applied without a journal and it keeps no log track.
class FileStorage : public Storage {
public:
    FileStorage();
    ~FileStorage() override;

    // -1 when the file cannot be opened, or is marked read-only and writing is asked.
    int32_t openHandle(const char* path, bool readOnly) override;
    uint64_t baseOffset() override { return _fileBaseOffset; }
    // The transfer size of the file's file system.
    uint32_t ioBlockSize() override;
    IFreePageAllocator* kindFreePageAllocator() override { return &_allocator; }
    uint64_t size() override { return _storageSize; }
    ITransactionHandler* transactionHandler() override;
    std::unique_ptr<IOverwritePreparer> createOverwritePreparer() override {
        return std::make_unique<NullOverwritePreparer>();
    }
    // A storage file keeps what it holds.
    bool canOverwrite() override { return false; }

    bool open(const char* path, bool write, StorageOpenParameter parameter) override {
        return Storage::open(path, write, parameter);
    }
    bool open(const char* path, bool write) override { return Storage::open(path, write); }
    bool open(const char* path) override { return open(path, false, CheckOnly); }

    // The size limit of the storage; above 4096 bytes it also limits the pages handed out (a page size
    // of 0 means the super block's).
    void setStorageSize(uint64_t size, uint32_t pageSize);
    // Where the storage begins inside a larger file; set before open.
    void setFileBaseOffset(uint64_t offset) { _fileBaseOffset = offset; }
    AutoIncreasingFreePageAllocator& growingAllocator() { return _allocator; }

private:
    uint64_t _storageSize = 0;
    uint64_t _fileBaseOffset = 0;
    AutoIncreasingFreePageAllocator _allocator;
};
