#pragma once

#include <cstdint>
#include <string>

// One of the four primary entries of a master boot record.
struct MbrEntry {
    uint32_t chsFirst = 0; // 24 bits used
    uint32_t chsLast = 0;  // 24 bits used
    uint32_t firstSector = 0;
    uint32_t sectorCount = 0;
    uint8_t status = 0;
    uint8_t type = 0;
};

// The partition table of a drive as read from the drive itself: the master boot record, and the GUID
// partition table where the record announces one. A recorder's disk keeps its storage in the third
// partition.
class PartitionTable {
public:
    static constexpr uint32_t RecordSize = 512;
    static constexpr uint8_t StorageType = 0x20;
    static constexpr uint8_t GptProtectiveType = 0xEE;

    // Reads the table of the drive (or disk image); false when sector 0 carries no boot-record
    // signature. SystemException when the drive cannot be opened or read.
    bool read(const std::string& path);
    // A recorder's layout: a valid record with a GPT protective entry, or exactly three entries used
    // with the third of type 0x20.
    bool isStorageLayout() const;
    // Byte offset and length of the third partition (of the GPT when there is one); false when there is
    // none or it does not lie inside the drive.
    bool storageArea(uint64_t& offset, uint64_t& length) const;

    uint32_t count() const { return _count; }
    const MbrEntry& entry(uint32_t i) const { return _entries[i & 3]; }
    const std::string& path() const { return _path; }
    bool isValid() const { return _valid; }
    bool hasGpt() const { return _hasGpt; }
    // The GUID partition table was found whole (header and entries match their checksums).
    bool isGptValid() const { return _gptValid; }
    uint32_t sectorSize() const { return _sectorSize; }
    uint64_t driveSize() const { return _driveSize; }

private:
    void readGpt(int32_t handle);

    uint32_t _count = 0;
    MbrEntry _entries[4];
    std::string _path;
    bool _valid = false;
    bool _hasGpt = false;
    bool _gptValid = false;
    bool _gptHasThird = false;
    uint64_t _gptThirdFirst = 0;
    uint64_t _gptThirdLast = 0;
    uint32_t _sectorSize = 512;
    uint64_t _driveSize = 0;
};
