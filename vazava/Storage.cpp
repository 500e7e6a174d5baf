/*
 * Runs a storage from open or format to close and ties its tracks, super block, page cache,
 * allocator and transaction handler together. Opening loads the super block, migrates and checks
 * the content, and then initialises the tracks; the time stamp basis is set last. Pages written
 * later pass through flushPage(), which decides what must reach the disk before and after a
 * timeline page. The two handles, the super block and the track list are shared by nearly all of
 * this, and formatting relies on handles that an earlier open() left behind. Listeners hear about
 * space, page, section and format events.
 */
#include "vazava/Storage.h"

#include "vazava/playback/ResultSet.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "basekit/DebugOutput.h"
#include "basekit/File.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/IStorageListener.h"
#include "vazava/Track.h"
#include "vazava/VazavaException.h"
#include "vazava/aio/AIOContext.h"
#include "vazava/transaction/ITransactionHandler.h"
#include "vazava/transaction/PageFlushTransaction.h"
#include "vazava/util/StorageCorrector.h"
#include "vazava/util/StorageMigrator.h"
#include "vazava/util/StorageUtility.h"
#include "vazava/util/SourceName.h"

namespace {

// Log is left out because writeLog() initialises that track when the first line is written.
const PageType* const InitOrder[] = {&PageType::Timeline, &PageType::RecordingTable, &PageType::Media,
                                     &PageType::Event,    &PageType::PreEvent,       &PageType::Info,
                                     &PageType::TextIn,   &PageType::Bad,            &PageType::Data,
                                     &PageType::DataIndex};
const PageType* const CloseOrder[] = {&PageType::Timeline, &PageType::RecordingTable, &PageType::Media,
                                      &PageType::PreEvent, &PageType::Event,          &PageType::Log,
                                      &PageType::Info,     &PageType::TextIn,         &PageType::Bad,
                                      &PageType::Data,     &PageType::DataIndex};
// Media comes before Timeline, since timeline elements refer to it. Log and Bad are not part of a
// general flush.
const PageType* const FlushOrder[] = {&PageType::Info,     &PageType::Media, &PageType::Timeline,
                                      &PageType::RecordingTable, &PageType::PreEvent, &PageType::Event,
                                      &PageType::TextIn,   &PageType::Data,  &PageType::DataIndex};
// Walked by flushPage() once before the timeline page is saved and, without a journal, once more
// after it.
const PageType* const FlushedWithTimeline[] = {&PageType::RecordingTable, &PageType::TextIn, &PageType::Data,
                                               &PageType::DataIndex};
const char* const Rule = "-----------------------------------------------------------";


} // namespace

Storage::Storage() = default;

// The handles of a storage destroyed while open are not left behind.
Storage::~Storage() { closeHandles(); }

// Calls go to a copy of the list with the lock released, so a listener may add or remove listeners
// from inside its callback. One removed meanwhile can still receive the current call and has to
// live that long.
template <typename Call> void Storage::notifyListeners(Call call) {
    std::vector<IStorageListener*> listeners;
    {
        MutexLock lock(_listenerMutex);
        listeners = _listeners;
    }
    for (IStorageListener* listener : listeners) {
        call(*listener);
    }
}

// The template's body is confined to this source file; code elsewhere gets in through this
// std::function form.
void Storage::forEachListener(const std::function<void(IStorageListener&)>& call) { notifyListeners(call); }

void Storage::notifySpaceChanged() {
    const uint32_t freePages = freePageCount();
    notifyListeners(
        [&](IStorageListener& listener) { listener.onSpaceChanged(*this, freePages, pageCount()); });
}

void Storage::pageSaving(Page* page, bool headerOnly) {
    notifyListeners([&](IStorageListener& listener) { listener.onPageSaving(*this, page, headerOnly); });
}

void Storage::pageSaved(Page* page, bool headerOnly) {
    notifyListeners([&](IStorageListener& listener) { listener.onPageSaved(*this, page, headerOnly); });
}

// Gives null for a type without a track, which callers test for. The tracks are members, so the
// pointer must not be deleted.
Track* Storage::track(const PageType& type) {
    if (type == PageType::Timeline) {
        return &_timeline;
    }
    if (type == PageType::RecordingTable) {
        return &_recordingTable;
    }
    if (type == PageType::Media) {
        return &_mediaTrack;
    }
    if (type == PageType::Event) {
        return &_eventTrack;
    }
    if (type == PageType::TextIn) {
        return &_textInTrack;
    }
    if (type == PageType::Data) {
        return &_dataTrack;
    }
    if (type == PageType::Info) {
        return &_infoTrack;
    }
    if (type == PageType::PreEvent) {
        return &_preEventTrack;
    }
    if (type == PageType::Log) {
        return &_logTrack;
    }
    if (type == PageType::Bad) {
        return &_badTrack;
    }
    if (type == PageType::DataIndex) {
        return &_dataIndexTrack;
    }
    return nullptr;
}

LogTrack* Storage::logTrackInUse() { return dynamic_cast<LogTrack*>(track(PageType::Log)); }

bool Storage::closeTracks(bool flush) {
    bool closed = true;
    for (const PageType* type : CloseOrder) {
        if (Track* held = track(*type)) {
            // close() stands left of the && so that it runs even after an earlier track has
            // failed.
            closed = held->close(flush) && closed;
        }
    }
    return closed;
}

// A type missing from the track list starts with last page 0.
void Storage::initTrack(const PageType& type, Track& track) {
    TrackListItem item;
    const uint32_t lastPage = _trackInfo.find(type, item) ? item.lastPage() : 0;
    track.init(this, !isReadOnly(), lastPage);
}

void Storage::initTracks() {
    // Read again although open() has done so, because migration and correction may have changed
    // the list since.
    _trackInfo.reload(_superBlock);
    for (const PageType* type : InitOrder) {
        if (Track* held = track(*type)) {
            initTrack(*type, *held);
        }
    }
    // Listeners hear nothing about space when the super block names no free page.
    if (_superBlock.freePageNumber() != 0) {
        const uint32_t freePages = freePageCount();
        notifyListeners([&](IStorageListener& listener) { listener.onSpaceChanged(*this, freePages, pageCount()); });
    }
}

// With write set, one handle serves both directions and must open. Otherwise a failed write handle
// is accepted, and the result depends on a separate read handle.
bool Storage::openHandles(bool write) {
    try {
        _writeHandle = openHandle(_path.c_str(), false);
    } catch (const SystemException& e) {
        debugPrintExceptionln(e);
        _writeHandle = -1;
    }
    if (write) {
        _readHandle = _writeHandle;
        return _writeHandle >= 0;
    }
    if (File::exists(_path)) {
        _readHandle = openHandle(_path.c_str(), true);
    }
    return _readHandle >= 0;
}

// A shared handle is closed once. Setting both to -1 makes a second call harmless.
bool Storage::closeHandles() {
    bool closed = true;
    if (_readHandle >= 0) {
        closed = AIOContext::instance()->closeHandle(_readHandle) && closed;
    }
    if (_writeHandle >= 0 && _writeHandle != _readHandle) {
        closed = AIOContext::instance()->closeHandle(_writeHandle) && closed;
    }
    _readHandle = _writeHandle = -1;
    return closed;
}

// Used when open or format fails: the tracks are closed without a flush, so half-prepared content
// is not written back.
void Storage::markUnavailable() {
    _unavailable = true;
    _superBlock.unload();
    closeTracks(false);
}

// Invalidates the time basis too, so initTimeStampBasis() has to come after this and not before.
void Storage::resetState() {
    _basis.invalidate();
    _unavailable = false;
    _lastOpenError = 0;
}

void Storage::bindPageCache() {
    _pageCache.setSuperBlock(&_superBlock);
    _pageCache.setStorage(this);
}

// A size that cannot be read counts as too small.
bool Storage::holdsSuperBlock() {
    try {
        return AIOContext::instance()->size(_readHandle) >= baseOffset() + SuperBlock::Size;
    } catch (const SystemException& e) {
        debugPrintExceptionln(e);
        return false;
    }
}

// Returns false for a file that cannot be opened, is too short, has no valid super block or fails
// correction; other errors are thrown after cleaning up. A false result past openHandles() leaves
// the handles open, and format() works on exactly those.
bool Storage::open(const char* path, bool write, StorageOpenParameter parameter) {
    close(true);
    // Stays set on the early returns; resetState() at the end clears it.
    _unavailable = true;
    _path = path ? path : "";
    if (!openHandles(write)) {
        return false;
    }
    _sizeBytes = size();
    // Both are created before anything is loaded but initialised after the super block, track list
    // and page cache are ready.
    _allocator = kindFreePageAllocator();
    _handler = transactionHandler();
    try {
        if (!holdsSuperBlock()) {
            return false;
        }
        _superBlock.load(_readHandle, isReadOnly() ? _readHandle : _writeHandle, baseOffset(), ioBlockSize());
        if (!_superBlock.isValid()) {
            return false;
        }
        _trackInfo.reload(_superBlock);
        bindPageCache();
        dumpStorage();
        dumpTracks();
        _allocator->init(this);
        _handler->init(this);
        FormatableBuffer<512> line("[OPEN] %s time_stamp_basis = %u", _path.c_str(), _superBlock.timeStampBasis());
        logInfo(line.getString(), false);
        // Migration changes the storage, so it needs a writable one, and it runs before correction
        // so that the converted content is what gets checked.
        if (!isReadOnly()) {
            migratorChain()->run(this);
        }
        // correct() catches its own exceptions and leaves the error code in _lastOpenError, so
        // that failure comes back as false and not as an exception.
        if (!correct(parameter)) {
            return false;
        }
        initTracks();
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        markUnavailable();
        closeHandles();
        throw;
    }
    resetState();
    initTimeStampBasis();
    return true;
}

// Without an open read handle there is nothing to do and the result is true. Otherwise the whole
// teardown is carried out, and failures on the way show up in the result.
bool Storage::close(bool flush) {
    if (_readHandle < 0) {
        return true;
    }
    debugPrintln("[%s,%s,%d] path : %s, flush : %d", sourceName(__FILE__), "Storage::close", __LINE__, _path.c_str(),
                 flush);
    // Stays false if the file has disappeared or the check throws, so the tracks are then closed
    // without writing.
    bool doFlush = false;
    try {
        if (!File::exists(_path)) {
            debugPrintln("DISK NOT EXIST!!! NOT FLUSH, TODO : Check SD driver");
        } else {
            // A read-only storage has nothing to write back.
            doFlush = flush && !isReadOnly() && _superBlock.isValid();
        }
    } catch (const Exception& e) {
        debugPrint("%s::%s %d", sourceName(__FILE__), "Storage::close", __LINE__);
        debugPrintExceptionln(e);
    }
    bool flushed = true;
    if (doFlush) {
        FormatableBuffer<512> line("[%s, CLOSE] flush = %s", _path.c_str(), "true");
        logInfo(line.getString(), true);
        try {
            stopRecording();
        } catch (const SystemException& e) {
            debugPrintExceptionln(e);
            flushed = false;
            // If recording cannot be stopped properly, the tracks are closed without a flush and
            // the call reports failure.
            doFlush = false;
        }
    }
    if (_allocator) {
        _allocator->clear();
    }
    if (_handler) {
        _handler->close();
    }
    const bool tracksClosed = closeTracks(doFlush);
    _pageCache.clear();
    _superBlock.unload();
    resetState();
    // closeHandles() comes first so that the short-circuit cannot skip it after an earlier
    // failure.
    return closeHandles() && flushed && tracksClosed;
}

// Needs the handles and _sizeBytes from a preceding open(), whose result may have been false. Each
// start notice is followed by a finish notice, on failure too. Unlike in open(), the handles stay
// open when it throws.
void Storage::format(const StorageFormatParameter& parameter) {
    notifyListeners([&](IStorageListener& listener) { listener.onFormatStarted(*this); });
    try {
        const uint32_t ioBlock = ioBlockSize();
        const uint32_t pageSize = parameter.pageSize;
        // The page must be a multiple of 4096 and hold a multiple of eight I/O blocks. 4096 over
        // 512 gives 8 and passes; 4096 over 4096 gives 1 and is refused with EINVAL.
        if (pageSize == 0 || pageSize % 4096 != 0 || pageSize > SuperBlock::MaxPageSize || ioBlock == 0 ||
            (pageSize / ioBlock) % 8 != 0) {
            throw SystemException(EXCEPTION_SITE(SystemException), EINVAL);
        }
        // A new file is grown to hold the block that is read before it is written.
        AIOContext::instance()->reserve(_writeHandle, baseOffset() + SuperBlock::Size);
        _superBlock.load(_readHandle, _writeHandle, baseOffset(), ioBlock);
        // A storage that was valid goes on with its media IDs, so they do not repeat after
        // formatting; a blank one starts at 1.
        const uint64_t mediaIdBase = _superBlock.isValid() ? _nextMediaID : 1;
        // The first 8192 bytes do not count: a size of 1056768 with pages of 65536 gives 16 pages.
        // A file of 8192 bytes or less gives 0, and the next line caps the number at 32 bits.
        const uint64_t pages = _sizeBytes > 8192 ? (_sizeBytes - 8192) / pageSize : 0;
        _superBlock.format(parameter, static_cast<uint32_t>(std::min<uint64_t>(pages, 0xFFFFFFFFu)), mediaIdBase);
        _timeStampBasis = _superBlock.timeStampBasis();
        _basis.invalidate();
        bindPageCache();
        _allocator = kindFreePageAllocator();
        _allocator->create(this);
        _handler = transactionHandler();
        _handler->init(this);
        _trackInfo.reload(_superBlock);
        _superBlock.save();

        if (LogTrack* log = logTrackInUse()) {
            // Closed without a flush, so that log content from before the format does not get into
            // the new storage.
            log->close(false);
        }
        FormatableBuffer<128> type, id;
        _superBlock.recorderType().toString(type);
        _superBlock.repositoryID().toString(id);
        FormatableBuffer<512> line("[FORMAT-%s] id: %s, page_size: %u, desc: %.32s", type.getString(),
                                   id.getString(), _superBlock.pageSize(), _superBlock.description());
        // Flushed at once, because the tracks are closed without a flush right after.
        logInfo(line.getString(), true);

        closeTracks(false);
        initTracks();
        resetState();
        initTimeStampBasis();
        if (!parameter.info.empty()) {
            _infoTrack.close(false);
            initTrack(PageType::Info, _infoTrack);
            // The entries are written one after the other, and a single flush follows the last.
            for (const auto& [key, value] : parameter.info) {
                writeInfo(key.c_str(), value.c_str(), false);
            }
            _infoTrack.flush();
        }
    } catch (...) {
        markUnavailable();
        notifyListeners([&](IStorageListener& listener) { listener.onFormatFinished(*this); });
        throw;
    }
    notifyListeners([&](IStorageListener& listener) { listener.onFormatFinished(*this); });
}

// A timeline page takes other tracks with it; a page of another type is just saved. With a
// journal, the tracks listed in FlushedWithTimeline go out before the timeline page. Without one,
// RecordingTable and DataIndex wait until it has been saved.
void Storage::flushPage(Page* page) {
    storeTimeStampBasis();
    const PageType type = page->type();
    // Without a journal nothing undoes a write cut off half-way: what the timeline names reaches the
    // disk before the timeline, and the indexes over the timeline and the data after it.
    const bool ordered = type == PageType::Timeline && !_handler->journals();
    if (type == PageType::Timeline) {
        if (ordered) {
            _mediaTrack.flush();
            _preEventTrack.flush();
        }
        for (const PageType* flushed : FlushedWithTimeline) {
            if (Track* held = track(*flushed); held && !(ordered && indexesTimeline(*flushed))) {
                held->flush();
            }
            // Comparing addresses is enough, as the array holds pointers to the PageType constants
            // themselves. The commit runs at this turn even if the table's own flush was put off.
            if (flushed == &PageType::RecordingTable) {
                // Frames the timeline refers to are committed with it.
                _preEventTrack.commitBefore(page->lastItemID());
            }
        }
        dumpTracks();
        _allocator->dump();
        debugPrintln(" PATH : %s", _path.c_str());
    }
    savePage(page);
    if (ordered) {
        for (const PageType* flushed : FlushedWithTimeline) {
            if (Track* held = track(*flushed); held && indexesTimeline(*flushed)) {
                held->flush();
            }
        }
    }
}

bool Storage::indexesTimeline(const PageType& type) {
    return type == PageType::RecordingTable || type == PageType::DataIndex;
}

// Pages the allocator calls consumable go through a transaction, except pre-event pages, which are
// saved directly like the rest. A normal return does not prove that the page was written: a failed
// write is also accepted if the page could be registered as bad.
void Storage::savePage(Page* page) {
    try {
        if (page->type() != PageType::PreEvent && _allocator->consumable(page->pageNumber())) {
            commitFirstFlush(page);
        } else {
            page->saveDirty();
        }
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        if (!registerBadPage(page, false)) {
            // Carries the code of the first failure, so the caller learns why the write failed.
            throw SystemException(EXCEPTION_SITE(SystemException), e.getCode());
        }
    }
}

void Storage::commitFirstFlush(Page* page) { PageFlushTransaction(this, page).commit(); }

// A read-only storage is checked and not repaired, whatever parameter says. On success the next
// media ID is taken over from the corrector; on failure the super block is unloaded and false is
// returned.
bool Storage::correct(StorageOpenParameter parameter) {
    try {
        StorageCorrector corrector(this);
        const bool ok = isReadOnly() || parameter == CheckOnly ? corrector.checkOnly()
                                                                : corrector.run(parameter == CorrectAndRecover);
        _unavailable = !ok;
        if (!ok) {
            logError("[OPEN FAIL] corrupted", true);
            // Unloaded before the throw, since the catch below logs the same message while the
            // super block is valid.
            _superBlock.unload();
            // Falls back to StorageCorrupted if the corrector gives no code, so that
            // _lastOpenError does not end up as 0.
            const int32_t code = corrector.failureCode() ? corrector.failureCode() : VazavaException::StorageCorrupted;
            throw SystemException("SystemException", __FILE__, __LINE__,
                                  "bool __thiscall Storage::open(const char *,bool,enum Storage::StorageOpenParameter)",
                                  code);
        }
        _nextMediaID = corrector.nextMediaID();
        return true;
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        _unavailable = true;
        _lastOpenError = static_cast<uint32_t>(e.getCode());
        if (_superBlock.isValid()) {
            logError("[OPEN FAIL] corrupted", true);
        }
        _superBlock.unload();
    }
    return false;
}

// Gives 0 as long as no allocator has been created.
uint32_t Storage::freePageCount() { return _allocator ? _allocator->freePageCount() : 0; }

void Storage::announceSpace(const IRecordable&) {
    const uint32_t freePages = freePageCount();
    notifyListeners([&](IStorageListener& listener) { listener.onSpaceChanged(*this, freePages, pageCount()); });
}

// The super block comes last: it then carries the current time basis and, where it is saved in
// full, the track list as the flushed tracks left it.
void Storage::flushAll() {
    for (const PageType* type : FlushOrder) {
        if (Track* held = track(*type)) {
            held->flush();
        }
    }
    storeTimeStampBasis();
    if (_handler && !_handler->journals()) {
        // A storage file's track list follows its tracks' last pages here.
        _superBlock.save();
    } else {
        // Also taken when there is no handler.
        _superBlock.saveFirstBlock();
    }
}

// Media is flushed before the timeline that refers to it, and listeners are told after both.
void Storage::recordingSectionChanged(uint32_t sectionID) {
    FormatableBuffer<128> line("Storage::recordingSectionChanged(): %u", sectionID);
    logInfo(line.getString(), true);
    for (const PageType* type : {&PageType::Media, &PageType::Timeline}) {
        if (Track* held = track(*type)) {
            held->flush();
        }
    }
    notifyListeners([&](IStorageListener& listener) { listener.onRecordingSectionChanged(*this, sectionID); });
}

void Storage::advanceTimelinePage() {
    // A timeline without a page starts on a new one with its first write anyway.
    Track* timeline = track(PageType::Timeline);
    if (timeline && timeline->currentPage()) {
        timeline->advanceWritePage();
    }
}

// Adding a listener twice leaves one entry, moved to the end, so it is not called twice per event.
// The list does not own its listeners.
void Storage::addListener(IStorageListener* listener) {
    MutexLock lock(_listenerMutex);
    _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), listener), _listeners.end());
    _listeners.push_back(listener);
}

void Storage::removeListener(IStorageListener* listener) {
    MutexLock lock(_listenerMutex);
    _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), listener), _listeners.end());
}

void Storage::removeTrackInfo(const PageType& type) {
    _trackInfo.remove(type);
    notifyListeners([&](IStorageListener& listener) { listener.onTrackRemoved(*this, type); });
}

// The first page of a type creates its entry in the track list; later ones move the last page and
// its checksum.
void Storage::noteTrackLastPage(Page& page) {
    const PageType type = page.type();
    if (_trackInfo.has(type)) {
        updateTrackInfoLast(type, page.pageNumber(), page.checksum());
    } else {
        _trackInfo.add(type, 0xFFFFFFFFu, page.pageNumber(), page.checksum());
    }
}

// Carries the time stamp basis over the time the storage was closed. A basis of 1000 stored at
// 10:00:00 and opened at 10:01:30 becomes 1090.
void Storage::initTimeStampBasis() {
    if (!isAbleTo(VazavaAbility::BootTime)) {
        return;
    }
    const DateTime now = _basis.now();
    uint32_t current = _superBlock.timeStampBasis();
    const DateTime& bootTime = _superBlock.bootTime();
    if (bootTime.lessThan(now)) {
        const int64_t difference = now.secondsBetween(bootTime);
        current += static_cast<uint32_t>(difference);
        FormatableBuffer<128> line("[OPEN] diff_time_stamp = %d", static_cast<int32_t>(difference));
        logInfo(line.getString(), true);
    } else {
        // A clock that is not past the stored time adds nothing, so the basis does not run
        // backwards; the line in the log shows both times.
        FormatableBuffer<64> boot, wall;
        bootTime.toString(boot);
        now.toString(wall);
        const std::string line =
            std::string("[OPEN] boot_time (") + boot.getString() + ") >= current_time (" + wall.getString() + ")";
        logInfo(line.c_str(), true);
    }
    // Time and basis are stored as a pair, because the next open counts from this time.
    _superBlock.setTimeStampBasis(now, current);
    _basis.set(current, 1);
    _timeStampBasis = current;
}

// Keeps the three copies equal. _basis is set before its date is read for the super block, and
// nothing is written to disk here.
void Storage::setTimeStampBasis(uint32_t value) {
    _timeStampBasis = value;
    _basis.set(value, 1);
    _superBlock.setTimeStampBasis(_basis.date(), value);
}

// Changes the super block in memory; saving it is left to the caller. An invalid basis leaves the
// stored one untouched.
void Storage::storeTimeStampBasis() {
    if (_basis.isValid()) {
        _superBlock.setTimeStampBasis(_basis.date(), _timeStampBasis);
    }
}

void Storage::checkTimeChange() {
    if (!_basis.isValid()) {
        return;
    }
    bool changed = false;
    _timeStampBasis = _basis.advance(changed);
    if (changed) {
        storeTimeStampBasis();
        // Written at once and not with the next flush, so the new time pair survives if the
        // storage is not closed properly.
        _superBlock.saveFirstBlock();
        FormatableBuffer<64> date;
        _basis.date().toString(date);
        const std::string line = std::string("[TIME CHANGE] ") + date.getString();
        logInfo(line.c_str(), false);
    }
}

void Storage::raiseNextMediaID(uint64_t value) {
    // With a last ID of 100, 101 is accepted and 100 is ignored, so IDs in use are not handed out
    // again.
    if (value > lastMediaID()) {
        _nextMediaID = value;
    }
}

void Storage::saveDescription(const char* text) {
    _superBlock.setDescription(text);
    _superBlock.markDirty(0, SuperBlock::Size);
    _superBlock.save();
}

// Drops the text silently if logging is off, the storage is read-only or not able to log, or the
// super block is invalid. The debug output gets it in any case.
void Storage::writeLog(const char* text, uint32_t level, bool flush) {
    debugPrintln("<VAZAVA LOG: %s>", text);
    if (!_logEnabled || isReadOnly() || !isAbleTo(VazavaAbility::Logging) || !_superBlock.isValid()) {
        return;
    }
    LogTrack* log = logTrackInUse();
    if (!log) {
        return;
    }
    try {
        if (!log->currentPage()) {
            initTrack(PageType::Log, *log);
        }
        // The first line of a storage without a log track needs a new page. An existing track is
        // still tried when no page is free.
        if (!hasTrack(PageType::Log) && freePageCount() == 0) {
            debugPrintln("CAN'T LOG: there is no log page and no free page also.");
            return;
        }
        log->log(static_cast<uint16_t>(level), text);
        if (flush) {
            log->flush();
        }
    } catch (const Exception& e) {
        // The log never stops the work it reports on.
        debugPrintExceptionln(e);
    }
}

// Upper bound for walks along page chains, so that a damaged chain cannot loop forever. It takes
// the larger of the super block's page count and what the file size allows; if the size cannot be
// read, the page count alone decides.
uint32_t Storage::chainLimit() {
    const uint32_t pageSize = _superBlock.pageSize();
    uint64_t devicePages = 0;
    try {
        const uint64_t start = baseOffset() + _superBlock.firstPageOffset();
        const uint64_t bytes = AIOContext::instance()->size(_readHandle);
        // One is added for a partly filled last page: 1000000 bytes with pages of 65536 give 15 +
        // 1 = 16. A page size of 0 gives 0 and avoids the division.
        devicePages = pageSize && bytes > start ? (bytes - start) / pageSize + 1 : 0;
    } catch (const SystemException& e) {
        debugPrintExceptionln(e);
    }
    return static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(devicePages, pageCount()), 0xFFFFFFFFu));
}

void Storage::setUtcClock(TimeStampBasis::UtcClock clock) { _basis.setClock(std::move(clock)); }

void Storage::dumpStorage() {
    // This one buffer serves the lines in turn, so no single print may format two of these values.
    FormatableBuffer<128> text;
    debugPrintln("[Storage Info]---------------------------------------------");
    debugPrintln("Record Type      : %s", _superBlock.recorderType().toText(text));
    debugPrintln("IO Block Size    : %u", _superBlock.ioBlockSize());
    debugPrintln("Version          : %u", _superBlock.version());
    debugPrintln("Endian           : %s", _superBlock.byteOrder() == 1 ? "Big Endian" : "Little Endian");
    debugPrintln("Page Size        : %uK", _superBlock.pageSize() / 1024);
    debugPrintln("Page Count       : %u", _superBlock.pageCount());
    debugPrintln("Repository ID    : %s", _superBlock.repositoryID().toText(text));
    debugPrintln("Stroage ID       : %s", _superBlock.storageID().toText(text));
    debugPrintln("Formatted Time   : %s", _superBlock.formatTime().toText(text));
    debugPrintln("Description      : %.32s", _superBlock.description());
    debugPrintln("First Page Offset: %u", _superBlock.firstPageOffset());
    debugPrintln("Free Page Number : %u", _superBlock.freePageNumber());
    debugPrintln("Track Count      : %u", _superBlock.trackCount());
    debugPrintln("%s", Rule);
}

// Prints the list as last loaded, so the track list has to be reloaded from the super block first.
// Each pair is a page number and its checksum, first page before last.
void Storage::dumpTracks() {
    debugPrintln("[Track Info]-----------------------------------------------");
    const std::vector<TrackListItem> items = _trackInfo.items();
    if (items.empty()) {
        debugPrintln(" NO TRACK");
    }
    FormatableBuffer<16> type;
    uint32_t index = 0;
    for (const TrackListItem& item : items) {
        debugPrintln(" [%u] %s (%u:%u, %u:%u)", index++, item.pageType().toText(type), item.firstPage(),
                     item.firstPageChecksum(), item.lastPage(), item.lastPageChecksum());
    }
    debugPrintln("%s", Rule);
}

// The caller owns the result set; the storage keeps no pointer to it.
std::unique_ptr<ResultSet> Storage::createResultSet() { return std::make_unique<ResultSet>(); }
