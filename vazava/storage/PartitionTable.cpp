/*
 * Reads a drive's boot record and, where that announces one, its GUID partition table, and derives
 * the byte range of the third partition. A read first resets the object, then decodes the four
 * boot entries, and goes on to the GPT only after a protective entry. The results stay in the
 * fields, so the later queries do not touch the drive. A damaged GPT does not fail the read; it
 * shows only when the storage area is asked for.
 */
#include "vazava/storage/PartitionTable.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "basekit/Exception.h"
#include "basekit/File.h"
#include "vazava/aio/AIOContext.h"
#include "vazava/storage/DiskDevice.h"

namespace {

constexpr uint32_t GptHeaderMinimum = 92;
// Larger entry arrays are taken as damage: they would not be read.
constexpr uint64_t GptEntriesLimit = 4u << 20;

// The CRC-32 that GPT uses, computed bit by bit. The term 0u - (crc & 1u) is all ones when the low
// bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t crc32(const uint8_t* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Assembling single bytes works on any byte order and at unaligned addresses; the boot entries
// begin at byte 446, which is not a multiple of 4.
uint32_t le32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint64_t le64(const uint8_t* bytes) {
    return le32(bytes) | static_cast<uint64_t>(le32(bytes + 4)) << 32;
}

// Reads length bytes at the offset; false when the drive ends first.
bool readAt(int32_t handle, uint64_t offset, uint8_t* into, size_t length) {
    size_t done = 0;
    while (done < length) {
        // pread may deliver less than asked, so the loop continues behind what has arrived, and a
        // call interrupted by a signal is repeated.
        const ssize_t n = ::pread(handle, into + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw SystemException(EXCEPTION_SITE(SystemException));
        }
        if (n == 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool PartitionTable::read(const std::string& path) {
    const std::string source = path; // the path may be this table's own
    *this = PartitionTable();
    // The reset has already dropped the earlier layout, so an exception from here on leaves an
    // invalid table that still knows its path.
    _path = source;
    File drive(source, File::OpenRead);
    const int32_t handle = drive.getHandle();
    _sectorSize = DiskDevice::sectorSize(handle);
    _driveSize = AIOContext::instance()->size(handle);
    uint8_t sector[RecordSize];
    if (!readAt(handle, 0, sector, sizeof(sector)) || sector[510] != 0x55 || sector[511] != 0xAA) {
        return false;
    }
    for (uint32_t i = 0; i < 4; ++i) {
        const uint8_t* raw = sector + 446 + 16 * i;
        // Each 32-bit word packs one byte and a 24-bit CHS address. The bytes 80 01 01 00 read as
        // 0x00010180, giving status 0x80 and chsFirst 0x000101.
        const uint32_t first = le32(raw);
        const uint32_t second = le32(raw + 4);
        MbrEntry& entry = _entries[i];
        entry.status = static_cast<uint8_t>(first & 0xFF);
        entry.chsFirst = first >> 8;
        entry.type = static_cast<uint8_t>(second & 0xFF);
        entry.chsLast = second >> 8;
        entry.firstSector = le32(raw + 8);
        entry.sectorCount = le32(raw + 12);
        if (entry.type != 0) {
            ++_count;
        }
        if (entry.type == GptProtectiveType) {
            _hasGpt = true;
        }
    }
    _valid = true;
    if (_hasGpt) {
        readGpt(handle);
    }
    return true;
}

// Every early return leaves _gptValid false, and storageArea then reports no area.
void PartitionTable::readGpt(int32_t handle) {
    std::vector<uint8_t> header(_sectorSize);
    if (!readAt(handle, _sectorSize, header.data(), header.size()) ||
        std::memcmp(header.data(), "EFI PART", 8) != 0) {
        return;
    }
    const uint32_t headerSize = le32(&header[12]);
    // The upper bound keeps the checksum inside the buffer, which holds a single sector.
    if (headerSize < GptHeaderMinimum || headerSize > _sectorSize) {
        return;
    }
    // The header's checksum is defined with its own field set to zero, so the stored value is
    // saved before the field is cleared.
    const uint32_t headerCrc = le32(&header[16]);
    std::memset(&header[16], 0, 4);
    if (crc32(header.data(), headerSize) != headerCrc) {
        return;
    }
    const uint64_t entriesLba = le64(&header[72]);
    const uint32_t entryCount = le32(&header[80]);
    const uint32_t entrySize = le32(&header[84]);
    const uint64_t arrayBytes = static_cast<uint64_t>(entryCount) * entrySize;
    // The product is formed in 64 bits and cannot overflow; the usual 128 entries of 128 bytes
    // make 16384. At least three entries are required because the third is read below, and the
    // bound on entriesLba keeps its byte offset within the drive size.
    if (entrySize < 128 || entrySize % 8 != 0 || entryCount < 3 || arrayBytes > GptEntriesLimit ||
        entriesLba == 0 || entriesLba > _driveSize / _sectorSize) {
        return;
    }
    std::vector<uint8_t> entries(static_cast<size_t>(arrayBytes));
    if (!readAt(handle, entriesLba * _sectorSize, entries.data(), entries.size()) ||
        crc32(entries.data(), entries.size()) != le32(&header[88])) {
        return;
    }
    _gptValid = true;
    const uint8_t* third = &entries[2 * static_cast<size_t>(entrySize)];
    static const uint8_t unused[16] = {};
    // An all-zero type GUID marks an unused entry.
    _gptHasThird = std::memcmp(third, unused, sizeof(unused)) != 0;
    _gptThirdFirst = le64(third + 32);
    _gptThirdLast = le64(third + 40);
}

// A GPT drive passes on its protective entry alone, even when the table is damaged, so callers
// also need storageArea to succeed.
bool PartitionTable::isStorageLayout() const {
    return _valid && (_hasGpt || (_count == 3 && _entries[2].type == StorageType));
}

bool PartitionTable::storageArea(uint64_t& offset, uint64_t& length) const {
    uint64_t firstSector = 0;
    uint64_t sectors = 0;
    if (_hasGpt) {
        if (!_gptValid || !_gptHasThird || _gptThirdLast < _gptThirdFirst) {
            return false;
        }
        firstSector = _gptThirdFirst;
        // The last sector is inclusive: 2048 to 4095 makes 2048 sectors.
        sectors = _gptThirdLast - _gptThirdFirst + 1;
    } else {
        if (!_valid || _entries[2].type == 0) {
            return false;
        }
        firstSector = _entries[2].firstSector;
        sectors = _entries[2].sectorCount;
    }
    const uint64_t limit = _driveSize / _sectorSize;
    // Comparing with limit - firstSector avoids a sum that could overflow. With a limit of 1000
    // and a start at 900, 100 sectors fit and 101 do not.
    if (sectors == 0 || firstSector == 0 || firstSector > limit || sectors > limit - firstSector) {
        return false;
    }
    offset = firstSector * _sectorSize;
    length = sectors * _sectorSize;
    return true;
}
