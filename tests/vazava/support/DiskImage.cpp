/*
 * Builds a partitioned disk image for storage tests and inspects what a storage left on it. The
 * constructor lays down the boot record and the file length, and writeGpt may afterwards replace
 * that record with a GUID table; both place the storage area at the same sector. Reads and patches
 * open the file anew for each call, so no descriptor is held between them. TestDiskStorage adds a
 * test's own tracks to the lookup, and checkConsistent compares the track list, page chains and
 * free-page allocator of an open storage with each other.
 */
#include "support/DiskImage.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "basekit/FormatableBuffer.h"
#include "support/TestStorage.h"
#include "vazava/EventElement.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/pager/Page.h"

namespace {

// Stores the low byte first whatever the host's byte order: 0x00010000 becomes 00 00 01 00.
void put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void put64(uint8_t* at, uint64_t value) {
    put32(at, static_cast<uint32_t>(value));
    put32(at + 4, static_cast<uint32_t>(value >> 32));
}

uint32_t crc32(const uint8_t* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction gives a mask of all ones when the low bit is set and zero otherwise,
            // so the polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void writeEntry(uint8_t* record, int i, uint8_t type, uint32_t first, uint32_t count) {
    // The 16-byte entries start at byte 446. Bytes not set here stay as the caller left them, so
    // the record must start zeroed.
    uint8_t* entry = record + 446 + 16 * i;
    entry[4] = type;
    put32(entry + 8, first);
    put32(entry + 12, count);
}

} // namespace

// _dir is declared before _path and so is constructed before its path is read. The 64-bit product
// keeps large areas from wrapping: 16 pages of 65536 bytes give 1056768 bytes, or 2064 sectors
// from sector 2048 on.
DiskImage::DiskImage(uint32_t pages, uint32_t pageSize, uint8_t thirdType)
    : _path(_dir.path() + "/disk.img"), _areaBytes(8192 + uint64_t{pages} * pageSize) {
    const int fd = ::open(_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(areaOffset() + _areaBytes)), 0);
    uint8_t record[512] = {};
    writeEntry(record, 0, 0x83, 63, 1);
    writeEntry(record, 1, 0x83, 64, 1);
    writeEntry(record, 2, thirdType, AreaSector, static_cast<uint32_t>(_areaBytes / 512));
    record[510] = 0x55;
    record[511] = 0xAA;
    EXPECT_EQ(::pwrite(fd, record, sizeof(record), 0), 512);
    ::close(fd);
}

std::vector<uint8_t> DiskImage::bytes(uint64_t offset, uint32_t length) const {
    std::vector<uint8_t> out(length);
    const int fd = ::open(_path.c_str(), O_RDONLY);
    const ssize_t n = ::pread(fd, out.data(), length, static_cast<off_t>(offset));
    ::close(fd);
    // A failed read gives an empty vector and one that runs past the end of the file a shorter
    // one, so callers can tell by the size.
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

void DiskImage::patch(uint64_t offset, const std::vector<uint8_t>& bytes) const {
    // Opened without truncation, so bytes outside the patch keep their values.
    const int fd = ::open(_path.c_str(), O_RDWR);
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

void DiskImage::writeGpt() const {
    const uint64_t sectors = (areaOffset() + _areaBytes) / 512;
    std::vector<uint8_t> record(512, 0);
    // One entry covers everything after sector 0, and writing the full record wipes the
    // constructor's three entries.
    writeEntry(record.data(), 0, 0xEE, 1, static_cast<uint32_t>(sectors - 1));
    record[510] = 0x55;
    record[511] = 0xAA;
    patch(0, record);

    // 128 entries of 128 bytes fill 32 sectors, 2 to 33, which is why the header names 34 as the
    // first usable sector.
    std::vector<uint8_t> entries(128 * 128, 0);
    const uint32_t firsts[3] = {40, 48, AreaSector};
    // Last sectors are inclusive, hence the minus one: 40 to 47 is eight sectors.
    const uint64_t lasts[3] = {47, 55, AreaSector + _areaBytes / 512 - 1};
    for (int i = 0; i < 3; ++i) {
        uint8_t* entry = &entries[static_cast<size_t>(128 * i)];
        std::memset(entry, 0x11 * (i + 1), 32); // type and unique identifiers
        put64(entry + 32, firsts[i]);
        put64(entry + 40, lasts[i]);
    }
    std::vector<uint8_t> header(512, 0);
    std::memcpy(header.data(), "EFI PART", 8);
    put32(&header[8], 0x00010000);
    put32(&header[12], 92);
    put64(&header[24], 1);
    put64(&header[32], sectors - 1);
    put64(&header[40], 34);
    put64(&header[48], sectors - 34);
    put64(&header[72], 2);
    put32(&header[80], 128);
    put32(&header[84], 128);
    // The table's checksum goes in before the header's, which covers this field.
    put32(&header[88], crc32(entries.data(), entries.size()));
    // Taken while its own field is still zero, as the format demands; changing any of the 92 bytes
    // after this would invalidate it.
    put32(&header[16], crc32(header.data(), 92));
    patch(512, header);
    patch(1024, entries);
}

// A type the base storage already has keeps its own track, and itemSize is ignored. Otherwise a
// new track goes in; adding the same type twice destroys the earlier one, along with references to
// it. It is initialised here only when the storage already has a handle and is valid.
Track& TestDiskStorage::addTrack(const PageType& type, uint32_t itemSize) {
    if (Track* own = Storage::track(type)) {
        return *own;
    }
    auto& slot = _tracks[type];
    slot = std::make_unique<RecordTrack>(type, itemSize);
    if (readHandle() >= 0 && isValid()) {
        initTrack(type, *slot);
    }
    return *slot;
}

Track* TestDiskStorage::track(const PageType& type) {
    auto found = _tracks.find(type);
    return found == _tracks.end() ? Storage::track(type) : found->second.get();
}

StoredLayout checkConsistent(Storage& storage) {
    StoredLayout layout;
    SuperBlock* superBlock = storage.superBlock();
    const uint32_t pageCount = superBlock->pageCount();
    std::map<uint32_t, PageType> owner;
    FormatableBuffer<16> name;
    for (uint32_t i = 0; i < superBlock->trackCount(); ++i) {
        TrackListItem item;
        superBlock->readTrackAt(i, item);
        const PageType type = item.pageType();
        std::vector<uint32_t>& pages = layout.tracks[type];
        uint32_t number = item.firstPage();
        uint32_t stamp = item.firstPageChecksum();
        // The bound ends a chain that loops: with 16 pages at most 17 steps are taken.
        for (uint32_t steps = 0; steps <= pageCount; ++steps) {
            if (!superBlock->isValidPage(number)) {
                ADD_FAILURE() << type.toText(name) << ": chain reaches page " << number;
                break;
            }
            Page page(superBlock, storage.pageCache());
            page.readHeader(number);
            EXPECT_TRUE(page.type() == type) << type.toText(name) << " page " << number;
            // Each link carries the checksum of the page it points to, so a stale page shows up
            // even when its type is right.
            EXPECT_EQ(page.checksum(), stamp) << type.toText(name) << " page " << number;
            pages.push_back(number);
            if (owner.count(number)) {
                ADD_FAILURE() << "page " << number << " held twice";
            }
            owner[number] = type;
            // The track's last page ends the walk, so that page's own link is not followed.
            if (number == item.lastPage()) {
                EXPECT_EQ(stamp, item.lastPageChecksum()) << type.toText(name);
                break;
            }
            number = page.next();
            stamp = page.nextChecksum();
        }
    }
    IFreePageAllocator* allocator = storage.freePageAllocator();
    // Pages count from 1, and each must be in exactly one of the two sets.
    for (uint32_t page = 1; page <= pageCount; ++page) {
        if (allocator->isFree(page)) {
            layout.freePages.insert(page);
            EXPECT_FALSE(owner.count(page)) << "page " << page << " is free and used";
        } else {
            EXPECT_TRUE(owner.count(page)) << "page " << page << " is neither free nor used";
        }
    }
    return layout;
}

// Keys follow the order of the given pages and then the item index, with duplicates kept.
std::vector<uint64_t> storedEventKeys(Storage& storage, const std::vector<uint32_t>& pages) {
    std::vector<uint64_t> keys;
    for (uint32_t number : pages) {
        Page page(storage.superBlock(), storage.pageCache());
        page.loadReadOnly(number);
        for (uint32_t i = 0; i < page.itemCount(); ++i) {
            EventElement element;
            page.readItem(i, element);
            keys.push_back(element.mediaID());
        }
    }
    return keys;
}
