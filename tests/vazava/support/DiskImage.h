#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "vazava/Track.h"
#include "vazava/storage/DiskStorage.h"

// A recorder's disk as an image in a temporary folder: a boot record with three entries, the third of
// the given type holding a storage area of the given pages, the file as long as the drive.
class DiskImage {
public:
    static constexpr uint32_t AreaSector = 2048;

    DiskImage(uint32_t pages, uint32_t pageSize, uint8_t thirdType = 0x20);

    const std::string& path() const { return _path; }
    uint64_t areaOffset() const { return uint64_t{AreaSector} * 512; }
    uint64_t areaBytes() const { return _areaBytes; }
    std::vector<uint8_t> bytes(uint64_t offset, uint32_t length) const;
    void patch(uint64_t offset, const std::vector<uint8_t>& bytes) const;
    // Bytes of the storage area (offset from the area's start).
    std::vector<uint8_t> areaBytes(uint64_t offset, uint32_t length) const {
        return bytes(areaOffset() + offset, length);
    }
    void patchArea(uint64_t offset, const std::vector<uint8_t>& bytes) const {
        patch(areaOffset() + offset, bytes);
    }
    // Replaces the boot record by a protective one and writes a GUID partition table whose third entry
    // is the storage area.
    void writeGpt() const;

private:
    TempDir _dir;
    std::string _path;
    uint64_t _areaBytes;
};

// A disk storage holding the tracks a test registers (the storage owns them).
class TestDiskStorage : public DiskStorage {
public:
    explicit TestDiskStorage(const std::string& path) : DiskStorage(path.c_str()) {}
    ~TestDiskStorage() override { close(false); }

    Track& addTrack(const PageType& type, uint32_t itemSize);
    Track& trackOf(const PageType& type) { return *track(type); }

protected:
    Track* track(const PageType& type) override;

private:
    std::map<PageType, std::unique_ptr<Track>> _tracks;
};

// The page chains and free pages of an open storage as stored.
struct StoredLayout {
    std::map<PageType, std::vector<uint32_t>> tracks;
    std::set<uint32_t> freePages;
};

// Walks every track of the super block from its first to its last page (types and stamps checked),
// and reports through the test's failures chains that break, pages that two tracks share or that are
// also free, and pages that are neither used nor free.
StoredLayout checkConsistent(Storage& storage);
// The media IDs of the event records on the pages, in order.
std::vector<uint64_t> storedEventKeys(Storage& storage, const std::vector<uint32_t>& pages);
