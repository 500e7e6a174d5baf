/*
 * Runs a storage inside the third partition of a whole drive, leaving pages and tracks to the
 * Storage base class. The partition table comes first: the offset, the size and the permission to
 * open a handle all derive from it, so it is read again on each open and after repartitioning.
 * Writing is refused on a drive opened to be read or used by the system. The static functions
 * search for recorder drives without opening a storage, and the truncation cuts the tracks back to
 * one media ID.
 */
#include "vazava/storage/DiskStorage.h"

#include <cerrno>
#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/File.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/EventElement.h"
#include "vazava/TextInElement.h"
#include "vazava/TimelineElement.h"
#include "vazava/aio/AIOContext.h"
#include "vazava/pager/SuperBlock.h"
#include "vazava/storage/DiskDevice.h"
#include "vazava/util/TrackIterator.h"

DiskStorage::DiskStorage(const char* path) {
    try {
        // A drive that cannot be read does not make construction fail; the table stays invalid,
        // and openHandle answers -1 until a later read succeeds.
        _table.read(path ? path : "");
    } catch (const SystemException& e) {
        debugPrintExceptionln(e);
    }
}

DiskStorage::~DiskStorage() {
    // The close must happen here, because in the base destructor the overrides and members of this
    // class are already gone.
    close(false);
}

int32_t DiskStorage::openHandle(const char* path, bool readOnly) {
    uint64_t offset = 0, length = 0;
    if (!_table.isStorageLayout() || !_table.storageArea(offset, length)) {
        return -1;
    }
    // The system's use is checked at each opening for writing, since a drive can be mounted after
    // it was found.
    if (!readOnly && (_openedToRead || DiskDevice::isSystemDisk(path))) {
        return -1;
    }
    const int32_t handle = AIOContext::instance()->openHandle(path, readOnly);
    if (handle < 0) {
        throw SystemException(EXCEPTION_SITE(SystemException));
    }
    return handle;
}

uint64_t DiskStorage::baseOffset() {
    uint64_t offset = 0, length = 0;
    // The 0 is no usable offset: openHandle refuses a drive without a storage area.
    return _table.storageArea(offset, length) ? offset : 0;
}

uint64_t DiskStorage::size() {
    uint64_t offset = 0, length = 0;
    return _table.storageArea(offset, length) ? length : 0;
}

bool DiskStorage::open(const char* path, bool write, StorageOpenParameter parameter) {
    // The old storage is closed before the table is replaced, because its offset and size are
    // computed from that table.
    close(true);
    _openedToRead = !write;
    try {
        _table.read(path ? path : "");
    } catch (const SystemException& e) {
        // No layout is known: no handle is opened and the open fails.
        debugPrintExceptionln(e);
    }
    return Storage::open(path, write, parameter);
}

void DiskStorage::format(const StorageFormatParameter& parameter) {
    close(false);
    if (!_table.isStorageLayout() || parameter.options[3] || _table.hasGpt()) {
        // An override of repartition may change the drive, so the table is read again before the
        // offset and size are taken from it.
        repartition(parameter.options[3]);
        _table.read(_table.path());
    }
    // Formatting is writing: a storage opened to be read is not formatted.
    setPath(_table.path());
    if (_openedToRead || !openHandles(true)) {
        closeHandles();
        throw SystemException(EXCEPTION_SITE(SystemException), EACCES);
    }
    refreshSize();
    Storage::format(parameter);
}

bool DiskStorage::isVazavaDisk(const std::string& path) {
    // A drive in use by the system is turned away before it is opened.
    if (!File::exists(path) || DiskDevice::isSystemDisk(path)) {
        return false;
    }
    PartitionTable table;
    uint64_t offset = 0, length = 0;
    if (!table.read(path) || !table.isStorageLayout() || !table.storageArea(offset, length)) {
        return false;
    }
    // Without a GPT, three entries with the third of type 0x20 are specific enough. A protective
    // entry is found on ordinary GPT drives too, so there the storage area must begin with the
    // super block's magic.
    if (!table.hasGpt()) {
        return true;
    }
    File drive(path, File::OpenRead);
    drive.seek(offset);
    uint8_t head[16] = {};
    return length >= sizeof(head) && drive.read(head, sizeof(head)) == sizeof(head) &&
           SuperBlock::isMagic(head);
}

void DiskStorage::findVazavaDisks(std::vector<std::string>& list) {
    for (const std::string& path : DiskDevice::drives()) {
        // The try block is inside the loop so that one unreadable drive does not end the search.
        try {
            if (isVazavaDisk(path)) {
                list.push_back(path);
            }
        } catch (const SystemException& e) {
            debugPrintExceptionln(e);
        }
    }
}

uint64_t DiskStorage::storageSize(const char* path) {
    PartitionTable table;
    table.read(path ? path : "");
    uint64_t offset = 0, length = 0;
    return table.storageArea(offset, length) ? length : 0;
}

// Walks the timeline from its newest element backward, relying on IDs that fall along the way.
// With IDs 10, 12 and 15, asking for 12 gives its position, and 13 gives the empty position once
// 12 is reached. Asking for 5 passes all three and gives the position of 10, the oldest element.
PagePosition DiskStorage::mediaPosition(uint64_t mediaID) {
    debugPrintln("%s : mediaID = %" PRIu64, "DiskStorage::mediaPosition", mediaID);
    TrackIterator iterator(this, PageType::Timeline);
    TimelineElement element;
    PagePosition last;
    // As many steps as the longest allowed chain can hold records; this ends the walk even if the
    // page links form a loop.
    const uint64_t limit = uint64_t{chainLimit()} * (pageSize() / TimelineElement::RecordSize);
    iterator.last();
    for (uint64_t steps = 0; iterator.isValid() && steps <= limit; ++steps, iterator.previous()) {
        if (!iterator.read(element)) {
            break;
        }
        if (element.mediaId() == mediaID) {
            return element.mediaPosition();
        }
        if (element.mediaId() < mediaID) {
            return PagePosition();
        }
        last = element.mediaPosition();
    }
    return last;
}

void DiskStorage::truncateAfter(uint32_t sectionID, uint64_t mediaID) {
    FormatableBuffer<128> line("[TRUNCATE_AFTER] section= %u id= %" PRIu64, sectionID, mediaID);
    logInfo(line.getString(), true);
    // The lookup must precede the cuts, because it walks the timeline, whose elements beyond
    // mediaID are removed next. To keep everything up to 100, it looks for 101.
    const PagePosition position = mediaPosition(mediaID + 1);
    debugPrintln("found mediaPosition (%d, %d)", position.number(), position.offset());
    TimelineElement timelineScratch;
    timeline().truncateAfter(mediaID, timelineScratch);
    RecordingTableElement tableScratch;
    recordingTable().truncateAfter(sectionID, mediaID, tableScratch);
    if (Track* textIn = track(PageType::TextIn)) {
        TextInElement scratch;
        textIn->truncateAfter(mediaID, scratch);
    }
    if (Track* events = track(PageType::Event)) {
        EventElement scratch;
        events->truncateAfter(mediaID, scratch);
    }
    if (position.number() != 0) {
        mediaTrack().truncateAfter(position);
    }
    flushAll();
    // The first ID that was cut is given out again, so numbering continues without a gap.
    setNextMediaID(mediaID + 1);
}
