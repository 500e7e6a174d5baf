#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "vazava/AutoIncreasingFreePageAllocator.h"
#include "vazava/FixedSizeFreePageAllocator.h"
#include "vazava/Storage.h"
#include "vazava/Track.h"

// A track of any type with fixed-size items; over media records it places the write position behind
// the last record's payload, as a media track does.
class RecordTrack : public Track {
public:
    RecordTrack(const PageType& type, uint32_t itemSize) : _type(type), _itemSize(itemSize) {}

    const PageType& pageType() const override { return _type; }
    uint32_t itemSize() const override { return _itemSize; }
    bool holdsMedia() const override { return _type == PageType::Media; }
    void init(Storage* storage, bool write, uint32_t lastPage) override;

private:
    PageType _type;
    uint32_t _itemSize;
};

// A storage in one file, growing at its end (as storage files do) or of a fixed size with a stored
// free-page list (as recorder disks do), holding the tracks a test registers.
class TestStorage : public Storage {
public:
    enum Kind { GrowingFile, FixedSize };

    explicit TestStorage(Kind kind = GrowingFile, uint32_t ioBlockSize = 512);
    ~TestStorage() override;

    int32_t openHandle(const char* path, bool readOnly) override;
    using Storage::open;
    // A growing file opens as storage files do: checked only, never corrected.
    bool open(const char* path) override { return open(path, false, _kind == GrowingFile ? CheckOnly : CorrectAndRecover); }
    uint64_t baseOffset() override { return 0; }
    uint32_t ioBlockSize() override { return _ioBlockSize; }
    IFreePageAllocator* kindFreePageAllocator() override;
    uint64_t size() override { return _storageSize; }
    ITransactionHandler* transactionHandler() override;
    // A fixed-size storage overwrites as a recorder disk does; a growing file refuses room.
    std::unique_ptr<IOverwritePreparer> createOverwritePreparer() override;
    bool canOverwrite() override { return _kind == FixedSize; }

    // The storage's size limit; above 4096 bytes it also limits the pages a growing file hands out.
    void setStorageSize(uint64_t size, uint32_t pageSize);
    // The storage keeps and binds this track (the storage owns it); a type the storage holds itself
    // gives its own track.
    Track& addTrack(const PageType& type, uint32_t itemSize);
    Track& trackOf(const PageType& type) { return *track(type); }
    AutoIncreasingFreePageAllocator& growingAllocator() { return _growing; }
    FixedSizeFreePageAllocator& fixedAllocator() { return _fixed; }

protected:
    Track* track(const PageType& type) override;

private:
    Kind _kind;
    uint32_t _ioBlockSize;
    uint64_t _storageSize = 0;
    AutoIncreasingFreePageAllocator _growing;
    FixedSizeFreePageAllocator _fixed;
    std::map<PageType, std::unique_ptr<Track>> _tracks;
};
