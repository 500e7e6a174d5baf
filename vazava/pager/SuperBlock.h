#pragma once

#include <cstdint>

#include "basekit/DateTime.h"
#include "basekit/UniqueID.h"
#include "basekit/thread/Mutex.h"
#include "protocol/util/PagePosition.h"
#include "vazava/pager/DirtyMaskingBuffer.h"
#include "vazava/pager/PageType.h"
#include "vazava/pager/RecorderType.h"
#include "vazava/pager/SuperBlockFlags.h"
#include "vazava/pager/TrackListItem.h"
#include "vazava/pager/VazavaAbility.h"

struct StorageFormatParameter;

// The 4096-byte block at the start of every storage, always big-endian, with its track list (copy A at
// 512, copy B at 2304). Its eight dirty blocks are 512 bytes each.
class SuperBlock : public DirtyMaskingBuffer {
public:
    static constexpr int32_t Size = 4096;
    static constexpr uint32_t Version = 4;
    static constexpr uint32_t TrackListA = 512;
    static constexpr uint32_t TrackListB = 2304;
    static constexpr uint32_t TrackListSize = 1792;
    static constexpr uint32_t TrackSlots = 74;
    static constexpr uint32_t FirstPageOffset = 4096;
    static constexpr uint32_t DescriptionSize = 32;
    // Larger pages are taken as damage: their images could not be held.
    static constexpr uint32_t MaxPageSize = 64u << 20;
    static constexpr uint32_t PageHeaderSize = 128;

    SuperBlock();
    SuperBlock(const SuperBlock&) = delete;
    SuperBlock& operator=(const SuperBlock&) = delete;
    ~SuperBlock() override;

    void load(int32_t readHandle, int32_t writeHandle, uint64_t baseOffset, uint32_t ioBlockSize);
    void load(int32_t handle, uint64_t baseOffset, uint32_t ioBlockSize) {
        load(handle, handle, baseOffset, ioBlockSize);
    }
    void unload();
    void format(const StorageFormatParameter& parameter, uint32_t pageCount, uint64_t mediaIdBase);
    // The whole block when any block is dirty; the mask is cleared after the write.
    void save();
    // Bytes 0 to 511 when any block is dirty; the mask stays as it is.
    void saveFirstBlock();

    bool hasMagic();
    // Whether the first 16 bytes of a block are those of a super block.
    static bool isMagic(const uint8_t* bytes);
    bool isValid();
    bool isAbleTo(VazavaAbility ability);
    bool isValidPage(uint32_t n) const { return n != 0 && n <= _pageCount; }
    bool isValidOffset(uint32_t offset) const { return offset >= PageHeaderSize && offset < _pageSize; }
    bool isValidPosition(const PagePosition& position) const {
        return isValidPage(position.number()) && isValidOffset(position.offset());
    }
    uint64_t pageOffset(uint32_t n) const {
        return _baseOffset + _firstPageOffset + static_cast<uint64_t>(n - 1) * _pageSize;
    }

    uint32_t version() const { return _version; }
    const UniqueID& repositoryID() const { return _repositoryID; }
    const UniqueID& storedRepositoryID() const { return _storedRepositoryID; }
    const UniqueID& storageID() const { return _storageID; }
    uint32_t pageSize() const { return _pageSize; }
    uint32_t pageCount() const { return _pageCount; }
    // 1 big-endian, 2 little-endian.
    int32_t byteOrder() const { return _byteOrder; }
    uint32_t firstPageOffset() const { return _firstPageOffset; }
    uint32_t freePageNumber() const { return _freePageNumber; }
    const DateTime& formatTime() const { return _formatTime; }
    uint64_t mediaIdBase() const { return _mediaIdBase; }
    uint32_t checksum() const { return _checksum; }
    const SuperBlockFlags& flags() const { return _flags; }
    const RecorderType& recorderType() const { return _recorderType; }
    const DateTime& bootTime() const { return _bootTime; }
    uint32_t timeStampBasis() const { return _timeStampBasis; }
    uint32_t ioBlockSize() const { return _ioBlockSize; }
    uint64_t baseOffset() const { return _baseOffset; }
    int32_t readHandle() const { return _readHandle; }
    int32_t writeHandle() const { return _writeHandle; }
    // The 32 description bytes at offset 80.
    const char* description() { return reinterpret_cast<const char*>(pointerAt(80)); }

    void setVersion(uint32_t version);
    void setRepositoryID(const UniqueID& id);
    void assignRepositoryID(const UniqueID& id) { _repositoryID = id; }
    void setDescription(const char* text);
    void setTimeStampBasis(const DateTime& bootTime, uint32_t basis);
    void setRecorderType(const RecorderType& type);

    // Track list, copy A.
    uint32_t trackCount();
    // Item i < TrackSlots; takes no lock.
    void readTrackAt(uint32_t i, TrackListItem& item);
    bool findTrack(const PageType& type, TrackListItem& item);
    bool hasTrack(const PageType& type);
    uint32_t trackLastPage(const PageType& type);
    void addTrack(const PageType& type, uint32_t flags, uint32_t page, uint32_t checksum);
    // Appends at slot count; the caller holds the lock. False when every slot is taken.
    bool appendTrack(const TrackListItem& item);
    void removeTrack(const PageType& type);
    void updateTrackFirst(const PageType& type, uint32_t page, uint32_t checksum);
    void updateTrackLast(const PageType& type, uint32_t page, uint32_t checksum);
    Mutex& mutex() { return _mutex; }

private:
    uint32_t storedTrackCount() { return static_cast<uint32_t>(getInt32At(TrackListA + 8)); }
    // Slot of the first item of the type, or -1; the caller holds the lock.
    int32_t indexOf(const PageType& type, TrackListItem& item);
    void writeTrackAt(uint32_t i, const TrackListItem& item) { item.serializeAt(*this, TrackListA + 16 + 24 * i); }
    void decode();
    void selectTrackList();

    uint8_t* _image;
    int32_t _readHandle = -1;
    int32_t _writeHandle = -1;
    uint64_t _baseOffset = 0;
    uint32_t _ioBlockSize = 0;
    Mutex _mutex;

    uint32_t _version = 0;
    UniqueID _repositoryID;
    UniqueID _storedRepositoryID;
    UniqueID _storageID;
    uint32_t _pageSize = 0;
    uint32_t _pageCount = 0;
    int32_t _byteOrder = 2;
    uint32_t _firstPageOffset = 0;
    uint32_t _freePageNumber = 0;
    DateTime _formatTime;
    uint64_t _mediaIdBase = 0;
    uint32_t _checksum = 0;
    SuperBlockFlags _flags;
    RecorderType _recorderType;
    DateTime _bootTime;
    uint32_t _timeStampBasis = 0;
};
