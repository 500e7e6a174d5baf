/*
 * Keeps a storage's first 4096 bytes as an image in memory, together with decoded copies of its
 * header fields. load reads the image, decodes it and picks the newer track list; format builds a
 * new image and decodes it in the same way. Setters and track methods change the image only, or
 * the image and a decoded field, and nothing reaches the storage until save or saveFirstBlock.
 * Both write with the handle and offset that load has set, so load comes first. The track methods
 * work on copy A under the mutex.
 */
#include "vazava/pager/SuperBlock.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "protocol/util/Random.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/aio/AIOContext.h"
#include "vazava/pager/StoredDateTime.h"

namespace {
// Exactly 16 characters with no terminating zero, so it is compared with memcmp and not as a
// string.
const char Magic[16] = {'V', 'a', 'z', 'a', 'v', 'a', ' ', 'S', 't', 'o', 'r', 'a', 'g', 'e', ' ', '1'};
constexpr int32_t BigEndian = 1;
constexpr uint32_t LittleEndianWord = 0xFFFFFFFFu;
} // namespace

SuperBlock::SuperBlock() {
    // Anonymous memory starts as zeros, so hasMagic is false until a load or format fills the
    // image.
    void* image = ::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (image == MAP_FAILED) {
        throw SystemException(EXCEPTION_SITE(SystemException));
    }
    _image = static_cast<uint8_t*>(image);
    DirtyMaskingBuffer::attach(_image, Size, BigEndian, 1);
}

SuperBlock::~SuperBlock() {
    if (::munmap(_image, Size) != 0) {
        // Only reported, since an exception thrown from a destructor would terminate the process.
        debugPrintExceptionln(SystemException(EXCEPTION_SITE(SystemException)));
    }
}

void SuperBlock::load(int32_t readHandle, int32_t writeHandle, uint64_t baseOffset, uint32_t ioBlockSize) {
    if (ioBlockSize > static_cast<uint32_t>(Size)) {
        debugPrintln("ioMinBlockSize(%d), VAZAVA_SUPER_BLOCK_SIZE(%d)", ioBlockSize, Size);
    }
    _baseOffset = baseOffset;
    AIOContext::instance()->read(readHandle, _image, baseOffset, Size);
    // The image now equals what is stored, so there is nothing to save.
    clearDirty();
    // Without the magic the decoded fields keep their former values, so callers have to check
    // hasMagic or isValid before relying on them.
    if (hasMagic()) {
        decode();
        selectTrackList();
    }
    _ioBlockSize = ioBlockSize;
    _readHandle = readHandle;
    _writeHandle = writeHandle;
}

// Zeroing the image makes hasMagic false again, while the decoded fields stay. The handles are
// forgotten here, not closed.
void SuperBlock::unload() {
    if (_readHandle != -1) {
        std::memset(_image, 0, Size);
        _readHandle = -1;
        _writeHandle = -1;
    }
}

void SuperBlock::decode() {
    _version = static_cast<uint32_t>(getInt32At(16));
    _storedRepositoryID = UniqueID::fromBytes(_image + 20);
    _repositoryID = _storedRepositoryID;
    _storageID = UniqueID::fromBytes(_image + 36);
    _pageSize = static_cast<uint32_t>(getInt32At(52));
    _pageCount = static_cast<uint32_t>(getInt32At(56));
    // Zero means big-endian and any other value little-endian. This describes the storage's byte
    // order; the super block itself is big-endian either way.
    _byteOrder = getInt32At(60) == 0 ? 1 : 2;
    _firstPageOffset = static_cast<uint32_t>(getInt32At(64));
    _freePageNumber = static_cast<uint32_t>(getInt32At(68));
    _formatTime = readStoredDateTime(*this, 72);
    _mediaIdBase = static_cast<uint64_t>(getInt64At(112));
    _bootTime = readStoredDateTime(*this, 120);
    _timeStampBasis = static_cast<uint32_t>(getInt32At(128));
    _checksum = static_cast<uint32_t>(getInt32At(132));
    _flags.deserializeAt(*this, 136);
    _recorderType.deserializeAt(*this, 140);
}

// Runs after decode, because isAbleTo depends on the decoded version. Each copy begins with a
// 64-bit counter and the higher one wins; on a tie copy A stays. The whole copy is taken over,
// counter included, so later code needs to look at copy A only.
void SuperBlock::selectTrackList() {
    if (isAbleTo(VazavaAbility::SingleTrackList)) {
        return;
    }
    MutexLock lock(_mutex);
    const uint64_t counterA = static_cast<uint64_t>(getInt64At(TrackListA));
    const uint64_t counterB = static_cast<uint64_t>(getInt64At(TrackListB));
    if (counterB > counterA) {
        std::memcpy(_image + TrackListA, _image + TrackListB, TrackListSize);
    }
}

void SuperBlock::format(const StorageFormatParameter& parameter, uint32_t pageCount, uint64_t mediaIdBase) {
    // Clears both track lists and their counters as well, so a new storage starts with no tracks,
    // and leaves the free page number at 0.
    fillAt(0, 0, Size);
    writeAt(0, Magic, sizeof(Magic));
    putInt32At(16, Version);
    writeAt(20, parameter.repositoryID.getBytes(), UniqueID::kSize);
    const UniqueID storageID;
    writeAt(36, storageID.getBytes(), UniqueID::kSize);
    putInt32At(52, static_cast<int32_t>(parameter.pageSize));
    putInt32At(56, static_cast<int32_t>(pageCount));
    putInt32At(60, static_cast<int32_t>(LittleEndianWord));
    putInt32At(64, FirstPageOffset);
    writeStoredDateTime(*this, 72, DateTime::now());
    setDescription(parameter.description.c_str());
    putInt64At(112, static_cast<int64_t>(mediaIdBase));
    setTimeStampBasis(DateTime::nowUtc(), 0);
    putInt32At(132, static_cast<int32_t>(Random::instance()->next()));
    parameter.flags.serializeAt(*this, 136);
    parameter.recorderType.serializeAt(*this, 140);
    // Refreshes the decoded fields from the bytes just written, so both agree.
    decode();
}

void SuperBlock::save() {
    if (dirtyMask().isClean()) {
        return;
    }
    MutexLock lock(_mutex);
    AIOContext::instance()->write(_writeHandle, _image, _baseOffset, Size);
    clearDirty();
}

// Since the mask is left alone, a later save still writes the whole block, track list included.
void SuperBlock::saveFirstBlock() {
    if (!dirtyMask().isClean()) {
        AIOContext::instance()->write(_writeHandle, _image, _baseOffset, 512);
    }
}

bool SuperBlock::hasMagic() { return isMagic(_image); }

bool SuperBlock::isMagic(const uint8_t* bytes) { return std::memcmp(bytes, Magic, sizeof(Magic)) == 0; }

// Relies on the fields decoded by load or format and on the I/O block size. With 512-byte I/O
// blocks a page of 4096 bytes passes as 8 blocks; with 4096-byte ones it is a single block and
// fails, while 32768 passes.
bool SuperBlock::isValid() {
    if (!hasMagic() || _version > Version || _pageSize == 0 || _pageSize % 4096 != 0) {
        return false;
    }
    // Values that would make the pages overlap the block, outgrow memory or be cut into too few blocks.
    const bool pagesFit = _pageSize <= MaxPageSize && _firstPageOffset >= FirstPageOffset &&
                          (_ioBlockSize == 0 || (_pageSize % _ioBlockSize == 0 && (_pageSize / _ioBlockSize) % 8 == 0));
    return pagesFit && trackCount() <= TrackSlots;
}

// A block without the magic has no abilities, whatever version was decoded before.
bool SuperBlock::isAbleTo(VazavaAbility ability) {
    if (!hasMagic()) {
        return false;
    }
    switch (static_cast<uint32_t>(ability)) {
    case 1:
        return _version >= 2;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return _version >= 3;
    default:
        return false;
    }
}

void SuperBlock::setVersion(uint32_t version) {
    putInt32At(16, static_cast<int32_t>(version));
    _version = version;
}

void SuperBlock::setRepositoryID(const UniqueID& id) {
    _repositoryID = id;
    _storedRepositoryID = id;
    writeAt(20, id.getBytes(), UniqueID::kSize);
}

void SuperBlock::setDescription(const char* text) {
    // The field is cleared first so that no tail of a longer old text remains. At most 31 bytes
    // are copied, which leaves a terminating zero; null just empties the field.
    fillAt(80, 0, DescriptionSize);
    if (text) {
        writeAt(80, text, static_cast<int32_t>(strnlen(text, DescriptionSize - 1)));
    }
}

void SuperBlock::setTimeStampBasis(const DateTime& bootTime, uint32_t basis) {
    _bootTime = bootTime;
    _timeStampBasis = basis;
    writeStoredDateTime(*this, 120, bootTime);
    putInt32At(128, static_cast<int32_t>(basis));
}

void SuperBlock::setRecorderType(const RecorderType& type) { type.serializeAt(*this, 140); }

uint32_t SuperBlock::trackCount() {
    MutexLock lock(_mutex);
    return storedTrackCount();
}

void SuperBlock::readTrackAt(uint32_t i, TrackListItem& item) {
    // The last slot, 73, starts at 512 + 16 + 24 * 73 = 2280 and ends at 2304, where copy B
    // begins. An index past it gives a default item instead of bytes of copy B.
    if (i < TrackSlots) {
        item.deserializeAt(*this, static_cast<int32_t>(TrackListA + 16 + 24 * i));
    } else {
        item = TrackListItem();
    }
}

// The item serves as scratch space: when nothing matches, it holds the last slot read. The bound
// on TrackSlots keeps a damaged count from running past the list.
int32_t SuperBlock::indexOf(const PageType& type, TrackListItem& item) {
    const uint32_t count = storedTrackCount();
    for (uint32_t i = 0; i < count && i < TrackSlots; ++i) {
        readTrackAt(i, item);
        if (item.pageType() == type) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool SuperBlock::findTrack(const PageType& type, TrackListItem& item) {
    MutexLock lock(_mutex);
    // Searching into a local item leaves the caller's item untouched when the type is missing.
    TrackListItem found;
    if (indexOf(type, found) < 0) {
        return false;
    }
    item = found;
    return true;
}

bool SuperBlock::hasTrack(const PageType& type) {
    TrackListItem item;
    return findTrack(type, item);
}

// A missing track gives 0, which isValidPage rejects as a page number.
uint32_t SuperBlock::trackLastPage(const PageType& type) {
    TrackListItem item;
    return findTrack(type, item) ? item.lastPage() : 0;
}

void SuperBlock::addTrack(const PageType& type, uint32_t flags, uint32_t page, uint32_t checksum) {
    MutexLock lock(_mutex);
    appendTrack(TrackListItem(type, flags, page, checksum));
}

// Does not look for an item of the same type. With a duplicate, indexOf would find the earlier one
// only.
bool SuperBlock::appendTrack(const TrackListItem& item) {
    const uint32_t count = storedTrackCount();
    if (count >= TrackSlots) {
        return false;
    }
    writeTrackAt(count, item);
    putInt32At(TrackListA + 8, static_cast<int32_t>(count + 1));
    return true;
}

void SuperBlock::removeTrack(const PageType& type) {
    MutexLock lock(_mutex);
    TrackListItem item;
    const int32_t found = indexOf(type, item);
    if (found < 0) {
        return;
    }
    // A damaged count is cut to the slots that exist, so the move below stays inside copy A.
    const uint32_t count = std::min(storedTrackCount(), TrackSlots);
    const uint32_t i = static_cast<uint32_t>(found);
    uint8_t* slot = _image + TrackListA + 16 + 24 * i;
    // Closes the gap and keeps the order. With 5 tracks and slot 1 removed, 3 items (72 bytes)
    // move down and the count becomes 4; the old last slot keeps its bytes but lies beyond the
    // count.
    std::memmove(slot, slot + 24, (count - 1 - i) * 24);
    putInt32At(TrackListA + 8, static_cast<int32_t>(count - 1));
}

// A type not in the list is ignored here, whereas updateTrackLast adds it.
void SuperBlock::updateTrackFirst(const PageType& type, uint32_t page, uint32_t checksum) {
    MutexLock lock(_mutex);
    TrackListItem item;
    const int32_t found = indexOf(type, item);
    if (found >= 0) {
        item.setFirst(page, checksum);
        writeTrackAt(static_cast<uint32_t>(found), item);
    }
}

void SuperBlock::updateTrackLast(const PageType& type, uint32_t page, uint32_t checksum) {
    MutexLock lock(_mutex);
    TrackListItem item;
    const int32_t found = indexOf(type, item);
    if (found < 0) {
        // The first page recorded for a type creates its track, with all flag bits set and this
        // page as both first and last.
        appendTrack(TrackListItem(type, 0xFFFFFFFFu, page, checksum));
    } else if (item.lastPage() != page || item.lastPageChecksum() != checksum) {
        item.setLast(page, checksum);
        writeTrackAt(static_cast<uint32_t>(found), item);
    }
}
