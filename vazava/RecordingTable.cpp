/*
 * Condenses the stream of timeline elements into sparse table records and keeps the sections they
 * describe. `record` holds the newest element back as a reservation and writes it when the channel
 * mask, the date or the timeline page changes; a pause or a step back in time adds a stop. Records
 * link back to earlier ones, and opening the table follows these links from the newest record to
 * rebuild the sections. The recording methods change shared members under `_mutex` but read them
 * without it, so calls to `record` must not overlap.
 */
#include "vazava/RecordingTable.h"

#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/util/StorageUtility.h"
#include "vazava/util/TrackIterator.h"

namespace {
bool isSet(const DateTime& time) {
    return time.getDate().getWord() != Date::kInvalidWord;
}
} // namespace

void RecordingTable::init(Storage* storage, bool write, uint32_t lastPage) {
    MutexLock lock(_mutex);
    Track::init(storage, write, lastPage);
    loadSections(lastPage);
    StorageUtility utility(storage);
    TimelineElement last;
    // Table records are sparse, so the time and position of the newest element come from the
    // timeline. A later stop record takes them over and would otherwise end the recording too
    // early.
    _lastTime = utility.readLastItem(PageType::Timeline, last) ? last.dateTime() : DateTime();
    _lastMediaPosition = isEmpty() ? PagePosition() : utility.lastPosition(PageType::Timeline);
    dumpSections();
}

void RecordingTable::initFromSuperBlock(Storage* storage, const DateTime& lastTime,
                                        const PagePosition& lastMediaPosition) {
    TrackListItem item;
    const uint32_t lastPage =
        storage->superBlock()->findTrack(PageType::RecordingTable, item) ? item.lastPage() : 0;
    Track::init(storage, true, lastPage);
    loadSections(lastPage);
    // Set after loadSections, which clears both when the table is empty.
    _lastTime = lastTime;
    _lastMediaPosition = lastMediaPosition;
}

bool RecordingTable::close(bool flush) {
    {
        MutexLock lock(_mutex);
        _sections.clear();
    }
    return Track::close(flush);
}

uint32_t RecordingTable::lastSectionID() {
    MutexLock lock(_mutex);
    return _lastSectionID;
}

RecordingTableElement RecordingTable::last() {
    MutexLock lock(_mutex);
    return _last;
}

RecordingTableElement RecordingTable::reserved() {
    MutexLock lock(_mutex);
    return _reserved;
}

DateTime RecordingTable::lastTime() {
    MutexLock lock(_mutex);
    return _lastTime;
}

// Time that steps back starts a new section: after 10:00:05, an element at 10:00:03. An equal time
// does so only if the last record is a stop at that time; otherwise the element is merged into the
// reservation.
bool RecordingTable::isNewSection(const TimelineElement& element) const {
    if (!isSet(_lastTime) || _lastTime < element.dateTime()) {
        return false;
    }
    if (element.dateTime() < _lastTime) {
        return true;
    }
    return element.dateTime() == _last.time() && _last.isStop();
}

// After 10:00:05 an element at 10:00:06 continues and one at 10:00:07 is a gap. An empty last mask
// gives false, so one pause gets one stop. The result depends on `_last` and can change once the
// reservation is written.
bool RecordingTable::isGap(const TimelineElement& element) const {
    if (!(element.dateTime() < _lastTime.addSeconds(1)) && !(element.dateTime() == _lastTime.addSeconds(1))) {
        return !_last.mask().isEmpty();
    }
    return false;
}

void RecordingTable::record(const TimelineElement& element, const PagePosition& position) {
    if (isNewSection(element)) {
        startSection(_lastSectionID + 1);
    }
    // Writing below may need a new table page, which can make the storage overwrite old data, so
    // the round is noted first.
    const uint64_t round = _storage->overwriteRound();
    if (isSet(_lastTime)) {
        if (element.dateTime() == _lastTime) {
            MutexLock lock(_mutex);
            // Elements of the same time share one record: masks 1 and 4 become 5.
            // `_lastMediaPosition` moves on to this element, while the reservation keeps its
            // position and media ID.
            _reserved.setMask(BitMask32(_reserved.mask().getFlags() | element.mask().getFlags()));
            _lastTime = element.dateTime();
            _lastMediaPosition = position;
            return;
        }
        if (!(_lastTime < element.dateTime())) {
            FormatableBuffer<64> before, now;
            debugPrintln("previous : %s current : %s", _lastTime.toText(before),
                         element.dateTime().toText(now));
        }
        // A mask change is written one call late: mask 3 arriving at 10:00:10 is reserved then and
        // written when a later element comes, because until that moment more channels can join it.
        if (!(_reserved.mask() == _last.mask())) {
            writeReserved(false);
        } else if (!(_reserved.time().getDate() == element.dateTime().getDate()) && !isGap(element)) {
            // The reservation is the last element of its date. With a gap, the stop written below
            // marks that end instead.
            writeEndOfDate();
        } else if (_last.position().number() != _reserved.position().number()) {
            writeContinuous();
        }
        // After the reservation was written: a pause needs a last record that recorded something.
        if (isGap(element)) {
            writeStop();
        }
    }
    if (_storage->overwriteRound() != round && _storage->overwrittenBefore() > element.mediaId()) {
        // A page of the table cost the recording the element belongs to: nothing of it is left to describe.
        resetInternals(_lastSectionID);
        return;
    }
    reserve(element, position);
}

// Must follow the writes for the previous reservation, since the link and the previous mask are
// taken from `_lastPosition` and `_lastMask` as they stand now.
void RecordingTable::reserve(const TimelineElement& element, const PagePosition& position) {
    MutexLock lock(_mutex);
    _reserved.setTime(element.dateTime());
    _reserved.setMask(element.mask());
    _reserved.setPosition(position);
    _reserved.setMediaID(element.mediaId());
    _reserved.setPrevPosition(_lastPosition);
    _reserved.setSectionID(_lastSectionID);
    _reserved.setPrevMask(_lastMask);
    _lastTime = element.dateTime();
    _lastMediaPosition = position;
}

void RecordingTable::debugRecord(const char* what, const RecordingTableElement& record) {
    FormatableBuffer<48> mask;
    FormatableBuffer<48> time;
    debugPrintln("%s(%u, %u) %s %s", what, record.position().number(), record.position().offset(),
                 record.mask().toText(mask), record.time().toText(time));
}

void RecordingTable::writeReserved(bool continuous) {
    if (!isSet(_reserved.time())) {
        return;
    }
    if (!continuous) {
        debugRecord("WRITE RESERVED: ", _reserved);
    }
    // A copy, because writeRecord may clear its link. writeRecord takes the lock itself, so the
    // lock is taken here only after it.
    RecordingTableElement record = _reserved;
    writeRecord(record, continuous);
    MutexLock lock(_mutex);
    clearReservation();
}

// Written as not continuous, so that later records link to it and the walk in buildSections meets
// the end of the date.
void RecordingTable::writeEndOfDate() {
    debugRecord("WRITE END OF DATE: ", _reserved);
    writeReserved(false);
}

void RecordingTable::writeContinuous() {
    debugRecord("WRITE CONTINUOUS: ", _reserved);
    writeReserved(true);
}

// A stop has the time and position of the newest element but the media ID of the last record. If
// 10:00:09 follows 10:00:05, the stop is dated 10:00:05, so it must be written before `reserve`
// moves `_lastTime`.
void RecordingTable::writeStop() {
    if (isEmpty() || _last.mask().isEmpty()) {
        return;
    }
    RecordingTableElement stop;
    stop.setTime(_lastTime);
    stop.setPosition(_lastMediaPosition);
    stop.setMediaID(_last.mediaID());
    stop.setPrevPosition(_lastPosition);
    stop.setSectionID(_lastSectionID);
    stop.setPrevMask(_lastMask);
    debugPrintln("WRITE STOP");
    writeRecord(stop, false);
}

// A reservation with the mask and timeline page of the last record adds nothing that the stop does
// not tell, so it is dropped. Otherwise it is written first, because writeStop looks at the mask
// of `_last`.
void RecordingTable::closeSection() {
    if (!(_reserved.mask() == _last.mask()) || _last.position().number() != _reserved.position().number()) {
        writeReserved(false);
    } else {
        MutexLock lock(_mutex);
        clearReservation();
    }
    writeStop();
}

// The old section is closed first, as that needs `_lastTime`, `_last` and the old ID.
// `_lastPosition` and `_lastMask` are kept, so the new section's first record links back to the
// old section.
void RecordingTable::startSection(uint32_t sectionID) {
    closeSection();
    MutexLock lock(_mutex);
    _lastTime = DateTime();
    _last.clear();
    _lastSectionID = sectionID;
}

bool RecordingTable::writeRecord(RecordingTableElement& record, bool continuous) {
    // The page is asked for first: it may make the storage overwrite what the record describes.
    Page* page = currentPage();
    if (!page || page->freeSpace() < RecordingTableElement::RecordSize) {
        const uint64_t round = _storage->overwriteRound();
        advanceWritePage();
        if (_storage->overwriteRound() != round && _storage->overwrittenBefore() > record.mediaID()) {
            debugPrintln("RecordingTable::writeRecord : overwritten %" PRIu64, record.mediaID());
            return false;
        }
        page = currentPage();
        if (page->previous() == 0 && page->isEmpty()) {
            record.setPrevPosition(PagePosition()); // the table starts again
        }
    }
    const uint32_t stamp = page->checksum();
    const PagePosition position = Track::write(record);
    bool created = false;
    {
        MutexLock lock(_mutex);
        auto section = _sections.find(record.sectionID());
        if (section == _sections.end()) {
            _sections.emplace(record.sectionID(), RecordingSection(_storage, record, position, stamp));
            created = true;
        } else {
            section->second.appendElement(record, position, stamp);
        }
        // Links pass over continuous records, except the first one in a new table page. After a
        // normal record in page 7, a continuous one in page 7 leaves `_lastPosition` alone and one
        // in page 8 moves it; otherwise a later link could reach back further than buildSections
        // follows.
        if (!continuous) {
            _lastPosition = position;
        } else if (_lastPosition.number() != position.number()) {
            debugPrintln("Recording Table Page Changed FROM %u TO %u", _lastPosition.number(),
                         position.number());
            _lastPosition = position;
        }
        _last = record;
        _lastMask = record.mask();
        _tail = position;
        _tailChecksum = stamp;
    }
    if (created) {
        _storage->recordingSectionChanged(record.sectionID());
    }
    return true;
}

bool RecordingTable::readRecord(Page& page, const PagePosition& position, RecordingTableElement& record) {
    return readAt(page, position, record);
}

void RecordingTable::loadSections(uint32_t lastPage) {
    _sections.clear();
    _reserved.clear();
    _tail.clear();
    _tailChecksum = 0;
    if (lastPage == 0 || isEmpty()) {
        _last.clear();
        _lastTime = DateTime();
        _lastSectionID = 1;
        _lastPosition.clear();
        _lastMediaPosition.clear();
        _lastMask = BitMask32(0);
        return;
    }
    Page* current = currentPage();
    // A current page without records has no last record to offer, so the storage is searched for
    // it.
    PagePosition position = current->isEmpty()
                                ? StorageUtility(_storage).lastPosition(PageType::RecordingTable)
                                : current->tailPosition();
    Page page(_storage->superBlock(), _storage->pageCache());
    if (!readRecord(page, position, _last)) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::StorageCorrupted);
    }
    _lastSectionID = _last.sectionID();
    _lastPosition = position;
    _lastMask = _last.mask();
    _tail = position;
    _tailChecksum = page.checksum();
    buildSections();
}

// Tells whether a linked page no longer holds the older part of the table. If the linking page
// ends at item 500 and the linked one starts at 900, it has been reused. The header goes into a
// scratch page, so the caller's page stays loaded.
bool RecordingTable::isStale(uint32_t number, uint32_t offset, uint64_t lastItemID) {
    if (!_storage->superBlock()->isValidPage(number)) {
        return true;
    }
    Page scratch(_storage->superBlock(), _storage->pageCache());
    scratch.readHeader(number);
    return !(scratch.type() == PageType::RecordingTable) || !scratch.hasSaneLayout() ||
           scratch.firstItemID() > lastItemID || offset < scratch.firstItemOffset();
}

// Links pass over continuous records, so the linked record need not be the last in its page. This
// gives the section the page's real end.
void RecordingTable::notePageEnd(Page& page, uint32_t sectionID) {
    RecordingTableElement record;
    if (page.isEmpty() || !readElement(page, page.lastItemOffset(), record) ||
        record.sectionID() != sectionID) {
        return;
    }
    auto section = _sections.find(sectionID);
    if (section != _sections.end()) {
        section->second.prependPageEnd(record, page.tailPosition(), page.checksum());
    }
}

// Walks from the newest record back; `r` is the record reached, `s` its position and `c` its
// page's checksum. `page` may already hold the older page when `r` is completed, which is why `c`
// is kept apart.
void RecordingTable::buildSections() {
    Page page(_storage->superBlock(), _storage->pageCache());
    RecordingTableElement r = _last;
    PagePosition s = _lastPosition;
    if (!readRecord(page, s, r)) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::StorageCorrupted);
    }
    uint32_t c = page.checksum();
    createSectionWithLast(r, s, c);
    // Every record is visited once at most: a longer walk goes round in a circle.
    const uint64_t limit =
        uint64_t{_storage->chainLimit()} * (_storage->pageSize() / RecordingTableElement::RecordSize);
    for (uint64_t steps = 0;; ++steps) {
        const PagePosition link = r.prevPosition();
        if (link.number() == 0 || steps > limit) {
            completeSectionWithFirst(r, s, page.checksum());
            return;
        }
        // The linked record has been dropped from this page, so the first record left in it
        // becomes the first of its section.
        if (link.number() == page.pageNumber() && link.offset() < page.firstItemOffset()) {
            readElement(page, page.firstItemOffset(), r);
            completeSectionWithFirst(r, page.firstItemPosition(), page.checksum());
            return;
        }
        if (link.number() == page.pageNumber() && link.offset() >= s.offset()) {
            // Links only lead back: the walk ends at the record that names a later one.
            completeSectionWithFirst(r, s, c);
            return;
        }
        if (link.number() != page.pageNumber()) {
            // Records link into the page before their own at most.
            if (link.number() != page.previous() ||
                isStale(link.number(), link.offset(), page.lastItemID())) {
                // The older part is gone, so the walk ends at the first record of the table's
                // first page.
                StorageUtility(_storage).loadFirstPage(page, PageType::RecordingTable);
                if (page.isEmpty() || !readElement(page, page.firstItemOffset(), r)) {
                    return;
                }
                notePageEnd(page, r.sectionID());
                completeSectionWithFirst(r, page.firstItemPosition(), page.checksum());
                return;
            }
            page.loadReadOnly(link.number());
            notePageEnd(page, r.sectionID());
        }
        RecordingTableElement q;
        if (!readRecord(page, link, q)) {
            // A link into no record: the walk ends at the record that names it.
            completeSectionWithFirst(r, s, c);
            return;
        }
        if (q.sectionID() == r.sectionID()) {
            prependToSection(q, link, page.checksum());
        } else {
            completeSectionWithFirst(r, s, c);
            createSectionWithLast(q, link, page.checksum());
        }
        s = link;
        r = q;
        c = page.checksum();
    }
}

// The element at the record's position supplies the time and media ID, as a stop carries the ID of
// an earlier record. If the last record has ID 300 and recording ended at element 340, the stop
// says 300 and the section ends at 340.
void RecordingTable::createSectionWithLast(const RecordingTableElement& record, const PagePosition& position,
                                           uint32_t checksum) {
    TrackIterator iterator(_storage, PageType::Timeline);
    iterator.seek(record.position());
    TimelineElement element;
    if (!iterator.isValid() || !iterator.read(element)) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::StorageCorrupted);
    }
    RecordingTableElement copy = record;
    copy.setTime(element.dateTime());
    copy.setMediaID(element.mediaId());
    debugPrintln("CREATE: (%u, %u) [%u]", position.number(), position.offset(), checksum);
    _sections.insert_or_assign(record.sectionID(), RecordingSection(_storage, copy, position, checksum));
}

// Needed where the first item of a page was read directly and not through a link; a record reached
// by a link is already in front.
void RecordingTable::completeSectionWithFirst(const RecordingTableElement& record,
                                              const PagePosition& position, uint32_t checksum) {
    debugPrintln("COMPLT: (%u, %u) [%u]", position.number(), position.offset(), checksum);
    auto section = _sections.find(record.sectionID());
    // The record that the walk already put in front is not put there twice.
    if (section != _sections.end() && section->second.firstPosition() == position) {
        return;
    }
    prependToSection(record, position, checksum);
}

void RecordingTable::prependToSection(const RecordingTableElement& record, const PagePosition& position,
                                      uint32_t checksum) {
    auto section = _sections.find(record.sectionID());
    if (section == _sections.end()) {
        section = _sections.emplace(record.sectionID(), RecordingSection()).first;
    }
    section->second.prependElement(record, position, checksum);
}

// Takes no lock itself; init calls it with `_mutex` held.
void RecordingTable::dumpSections() {
    FormatableBuffer<96> text;
    debugPrintln("[Section Info]---------------------------------------------");
    if (_sections.empty()) {
        debugPrintln(" No Section");
    }
    for (const auto& [id, section] : _sections) {
        const PagePosition first = section.firstPosition();
        const PagePosition last = section.lastPosition();
        debugPrintln("[Section #%u]", id);
        debugPrintln("Interval: %s", section.interval().toText(text));
        debugPrintln("Position: (%u, %u) ~ (%u, %u)", first.number(), first.offset(), last.number(),
                     last.offset());
        debugPrintln("Media ID: %" PRIu64 " ~ %" PRIu64, section.firstMediaID(), section.lastMediaID());
    }
    debugPrintln("-----------------------------------------------------------");
}
