/*
 * Cuts the recording table at its old or new end and repairs what refers to the removed part.
 * Cutting the old end drops or shortens the in-memory sections. Cutting the new end trims the
 * current page, commits the dropped pages, shortens the sections, rebuilds the remembered last
 * record and then feeds the timeline behind that record to record() again. The page walk further
 * down runs from the newest record to the oldest and rewrites page numbers held in the records.
 * Sections and the remembered last record are changed under _mutex.
 */
#include <cinttypes>
#include <string>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "protocol/util/DefaultLogHandler.h"
#include "vazava/FreePageList.h"
#include "vazava/RecordingTable.h"
#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/transaction/TruncateAfterTransaction.h"
#include "vazava/util/StorageUtility.h"
#include "vazava/util/TrackIterator.h"

// truncateBefore() has to succeed first; on false the sections stay untouched. After it, _sections
// is brought in line with the records that are left.
void RecordingTable::overwrite(uint64_t key) {
    RecordingTableElement scratch;
    if (!truncateBefore(key, scratch)) {
        return;
    }
    MutexLock lock(_mutex);
    if (isEmpty()) {
        // The whole table went: the next record starts it again.
        _sections.clear();
        _lastPosition.clear();
        return;
    }
    Page* first = nullptr;
    try {
        for (auto entry = _sections.begin(); entry != _sections.end();) {
            RecordingSection& section = entry->second;
            // With key 100, a section covering 10 to 80 is erased, one covering 90 to 150 gets a
            // new start, and one beginning at 120 stays as it is.
            if (section.lastMediaID() < key) {
                entry = _sections.erase(entry);
                continue;
            }
            if (section.firstMediaID() < key) {
                // The new start is read from the oldest record left, since no record need have
                // exactly the ID key. If that record cannot be read the section has no valid
                // start, so the loop gives up with PageLoadError.
                first = loadFirstPageToOverwrite();
                RecordingTableElement record;
                if (!first || !readElement(*first, first->firstItemOffset(), record)) {
                    throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLoadError);
                }
                section.truncateBefore(key, record, first->firstItemPosition());
            }
            ++entry;
        }
    } catch (const Exception& e) {
        FormatableBuffer<512> text;
        e.toString(text);
        // first is still null when the page load itself failed. Sections handled before the
        // exception keep their changes, and the caller gets the exception after it has been
        // logged.
        const PagePosition position = first ? first->firstItemPosition() : PagePosition();
        FormatableBuffer<512> line("%s before : %" PRIu64 " FirstPos.(%u,%u) pagePtr# : %u", text.getString(),
                                   key, position.number(), position.offset(), position.number());
        DefaultLogHandler::instance()->log(ILogHandler::Error, line.getString(), nullptr);
        throw;
    }
}

// Removes what lies behind mediaID in a fixed order: whole pages, then records in the current
// page, then the commit, then the sections and the remembered state. The later steps read the page
// as the earlier ones left it.
void RecordingTable::truncateAfter(uint32_t sectionID, uint64_t mediaID, RecordingTableElement& scratch) {
    if (isEmpty()) {
        return;
    }
    FreePageList pages;
    // A true result is handled as an empty table: the state is reset, only the section number is
    // carried over, and _currentPage is not used any more.
    if (dropPagesAfter(mediaID, pages, "RecordingTable")) {
        resetInternals(_lastSectionID);
        MutexLock lock(_mutex);
        _sections.clear();
        return;
    }
    TimelineElement lastTimeline;
    // The time of the newest timeline element is a second limit beside mediaID, so that the table
    // does not reach past the timeline it indexes.
    const DateTime end = StorageUtility(_storage).readLastItem(PageType::Timeline, lastTimeline)
                             ? lastTimeline.dateTime()
                             : DateTime();
    const PagePosition tail = removeAfter(*_currentPage, sectionID, mediaID, end, scratch);
    TruncateAfterTransaction(_storage, pages, _currentPage).commit();
    // The checksum is read after the trimming and the commit, so the track list gets the one
    // belonging to the shortened page.
    _storage->updateTrackInfoLast(PageType::RecordingTable, _currentPage->pageNumber(),
                                  _currentPage->checksum());

    RecordingTableElement last;
    PagePosition lastPosition;
    Page* current = _currentPage;
    // Trimming can leave the current page without records. The newest record is then taken from
    // the page before it; if that has none either, lastPosition stays as constructed.
    if (!current->isEmpty() && readElement(*current, current->lastItemOffset(), last)) {
        lastPosition = current->tailPosition();
    } else if (current->previous() != 0) {
        Page* older = loadPageToOverwrite(current->previous());
        if (!older->isEmpty() && readElement(*older, older->lastItemOffset(), last)) {
            lastPosition = older->tailPosition();
        }
    }
    {
        MutexLock lock(_mutex);
        for (auto entry = _sections.begin(); entry != _sections.end();) {
            RecordingSection& section = entry->second;
            // With mediaID 100, a section starting at 120 is erased, one covering 80 to 150 is cut
            // to the last record left, and one covering 10 to 60 is kept.
            if (section.firstMediaID() > mediaID) {
                entry = _sections.erase(entry);
                continue;
            }
            if (section.lastMediaID() >= mediaID) {
                section.truncateAfter(last.mediaID(), last, tail);
            }
            ++entry;
        }
    }
    updateInternals(last, lastPosition, true);
    FormatableBuffer<48> mask, time;
    debugPrintln("RecordingTable::rollback : reserved rollbacked (%u, %u) %s %s",
                 _reserved.position().number(), _reserved.position().offset(), _reserved.mask().toText(mask),
                 _reserved.time().toText(time));
}

// Makes page the end of the chain and keeps its leading records up to the limits. The buffer and
// _position end up directly behind the last kept record, and the page's tail position is returned.
PagePosition RecordingTable::removeAfter(Page& page, uint32_t sectionID, uint64_t mediaID,
                                         const DateTime& time, RecordingTableElement& scratch) {
    FormatableBuffer<16> type;
    page.setNext(0);
    page.setNextChecksum(Page::InvalidPageChecksum);
    RecordingTableElement last;
    const bool hasLast = !page.isEmpty() && readElement(page, page.lastItemOffset(), last);
    // The time test is strict: a last record with exactly the limit's time still goes through the
    // scan below.
    if (!hasLast || (page.lastItemID() <= mediaID && last.time() < time)) {
        debugPrintln("RecordingTable::removeAfter : no need to remove after : %s last item = %" PRIu64,
                     pageType().toText(type), page.lastItemID());
        const uint32_t end =
            hasLast ? page.lastItemOffset() + RecordingTableElement::RecordSize : page.firstItemOffset();
        page.buffer().setPosition(static_cast<int32_t>(end));
        _position.set(page.pageNumber(), end);
        return page.tailPosition();
    }
    // If the caller names section 7 but the page ends in section 5, the time limit is applied to
    // section 5.
    const uint32_t section = std::min(sectionID, last.sectionID());
    debugPrintln("RecordingTable::removeAfter : _currentPage->lastItemID = %" PRIu64 ", after = %" PRIu64,
                 page.lastItemID(), mediaID);
    uint32_t count = 0, mask = 0, lastOffset = Page::IndexData;
    uint64_t lastKey = 0;
    const uint32_t items = page.itemCount();
    for (uint32_t offset = page.firstItemOffset(); count < items && readElement(page, offset, scratch);
         offset += RecordingTableElement::RecordSize) {
        // The first record over a limit ends the scan, and the ones behind it go too. For IDs 10,
        // 20, 30 and mediaID 25 the count is 2, and the second record becomes the last.
        if (scratch.mediaID() > mediaID || (scratch.sectionID() == section && !(scratch.time() < time))) {
            break;
        }
        // The page mask is the union of its records' flags. A flag cannot be taken out of a union,
        // so it is built anew from the kept records.
        mask |= scratch.mask().getFlags();
        lastKey = scratch.mediaID();
        lastOffset = offset;
        ++count;
    }
    debugPrintln("RecordingTable::removeAfter : page %s %u updated : last = %u -> %u",
                 pageType().toText(type), page.pageNumber(), page.lastItemOffset(),
                 count ? lastOffset : Page::IndexData);
    page.setItemCount(count);
    page.setElementMask(mask);
    page.setLastItemID(count ? lastKey : 0);
    page.setLastItemOffset(count ? lastOffset : Page::IndexData);
    const uint32_t end = count ? lastOffset + RecordingTableElement::RecordSize : Page::IndexData;
    page.buffer().setPosition(static_cast<int32_t>(end));
    _position.set(page.pageNumber(), end);
    if (count) {
        // The scan may have left the first rejected record in scratch, so the last kept one is
        // read back for the caller.
        readElement(page, lastOffset, scratch);
    }
    return page.tailPosition();
}

// Takes record as the newest one of the table. Page number 0 in position means that no record is
// left. With replay set, the timeline behind the record is processed again.
void RecordingTable::updateInternals(const RecordingTableElement& record, const PagePosition& position,
                                     bool replay) {
    {
        MutexLock lock(_mutex);
        if (position.number() != 0) {
            _last = record;
            // A record that does not change the mask passes on the position it links to. One at
            // (7, 512) with equal masks and a link to (5, 64) gives (5, 64).
            _lastPosition = record.mask() == record.prevMask() ? record.prevPosition() : position;
            _lastMask = record.mask();
            _lastTime = record.time();
            _lastMediaPosition = record.position();
            _reserved = record;
            _tail = position;
            Page* current = currentPage();
            // A position outside the current page takes its checksum from _overwritePage, so the
            // caller must have that page loaded there.
            _tailChecksum = current && current->pageNumber() == position.number() ? current->checksum()
                                                                                  : _overwritePage.checksum();
        } else {
            // resetInternals() takes _mutex again while it is held here, so the lock must admit
            // the same thread twice.
            resetInternals(_lastSectionID);
        }
    }
    FormatableBuffer<48> mask, previous, time;
    record.mask().toString(mask);
    record.prevMask().toString(previous);
    record.time().toString(time);
    FormatableBuffer<512> line("[TRUNCATE_AFTER] last: id=%" PRIu64 " %s mask=%s prev=%s position=(%u, %u) "
                               "prevPosition=(%u, %u)",
                               record.mediaID(), time.getString(), mask.getString(), previous.getString(),
                               position.number(), position.offset(), _lastPosition.number(),
                               _lastPosition.offset());
    _storage->logInfo(line.getString(), false);
    debugPrintln("RecordingTable::updateInternals : last.id = %" PRIu64 " %s %s (%u, %u) (%u, %u) %s",
                 record.mediaID(), mask.getString(), previous.getString(), position.number(),
                 position.offset(), _lastPosition.number(), _lastPosition.offset(), time.getString());
    if (!replay) {
        MutexLock lock(_mutex);
        clearReservation();
        return;
    }
    if (position.number() == 0) {
        replayTimeline();
        return;
    }
    replayTimelineFrom(record);
    // If the record is of section 3 and the last section was 5, the number goes back to 3 and
    // section 5 is started again from there.
    if (record.sectionID() < _lastSectionID) {
        const uint32_t later = _lastSectionID;
        {
            MutexLock lock(_mutex);
            _lastSectionID = record.sectionID();
        }
        startSection(later);
    }
}

// Starts at the timeline position the record refers to and hands the later elements to record().
// Unreadable elements and those with a media type other than 0 are skipped.
void RecordingTable::replayTimelineFrom(const RecordingTableElement& record) {
    TrackIterator iterator(_storage, PageType::Timeline);
    TimelineElement element;
    iterator.seek(record.position());
    bool replaying = false;
    // Bounds the walk by the elements that fit into the longest possible page chain, so a chain
    // that loops still ends. The 64-bit factor keeps the product from overflowing.
    const uint64_t limit =
        uint64_t{_storage->chainLimit()} * (_storage->pageSize() / TimelineElement::RecordSize);
    for (uint64_t steps = 0; iterator.isValid() && steps <= limit; ++steps, iterator.next()) {
        if (!iterator.read(element) || element.mediaType() != 0) {
            continue;
        }
        // Elements with the record's own time are already covered by it and just move the
        // remembered position. After the first different time this no longer applies, even if the
        // same time comes up again.
        if (!replaying && element.dateTime() == record.time()) {
            MutexLock lock(_mutex);
            _lastMediaPosition = iterator.position();
            _lastTime = element.dateTime();
            continue;
        }
        replaying = true;
        // The parameter hides the method of the same name, hence the explicit this.
        this->record(element, iterator.position());
    }
    FormatableBuffer<48> mask, time;
    FormatableBuffer<256> line("[ROLLBACK]reserved updated :%" PRIu64 " (%u, %u) %s %s", _reserved.mediaID(),
                               _reserved.position().number(), _reserved.position().offset(),
                               _reserved.mask().toText(mask), _reserved.time().toText(time));
    _storage->logInfo(line.getString(), false);
}

// Used when no table record is left: the table is built again from the first timeline element on,
// under the same step limit.
void RecordingTable::replayTimeline() {
    TrackIterator iterator(_storage, PageType::Timeline);
    TimelineElement element;
    const uint64_t limit =
        uint64_t{_storage->chainLimit()} * (_storage->pageSize() / TimelineElement::RecordSize);
    iterator.first();
    for (uint64_t steps = 0; iterator.isValid() && steps <= limit; ++steps, iterator.next()) {
        if (iterator.read(element) && element.mediaType() == 0) {
            record(element, iterator.position());
        }
    }
}

// _sections is not cleared here; a caller that empties the table does that itself.
void RecordingTable::resetInternals(uint32_t sectionID) {
    MutexLock lock(_mutex);
    debugPrintln("RecordingTable::resetInternals");
    _last.clear();
    _lastTime = DateTime();
    _lastSectionID = sectionID;
    _lastPosition.clear();
    _lastMediaPosition.clear();
    _lastMask = BitMask32(0);
    _tail.clear();
    _tailChecksum = 0;
    clearReservation();
}

// Calls visit for the records from newest to oldest until it returns false, the chain ends or a
// page cannot be walked. The step limit ends a chain that loops.
template <typename Visit> void RecordingTable::relink(Visit visit) {
    Page* current = currentPage();
    if (!current) {
        return;
    }
    Page older(_storage->superBlock(), _storage->pageCache());
    Page* page = current;
    const uint32_t limit = _storage->chainLimit();
    for (uint32_t steps = 0; page && steps <= limit; ++steps) {
        RecordingTableElement record;
        bool goOn = true;
        // Counts down without going below zero in the unsigned index: three items give 2, 1, 0.
        for (uint32_t i = page->itemCount(); i-- > 0 && goOn;) {
            const uint32_t offset = page->firstItemOffset() + i * RecordingTableElement::RecordSize;
            if (!readElement(*page, offset, record)) {
                continue;
            }
            goOn = visit(*page, record, offset);
        }
        // Saved before the stop is checked, so changes made on the page where visit ended the walk
        // are written as well.
        page->saveDirty();
        if (!goOn || page->previous() == 0) {
            return;
        }
        // Read out before the load below, which may overwrite the very page it comes from.
        const uint32_t previous = page->previous();
        // A page already held in _pageA is changed there; a second copy would leave that image
        // outdated.
        if (_pageA.hasImage() && &_pageA != current && _pageA.pageNumber() == previous) {
            page = &_pageA;
        } else {
            if (!_storage->superBlock()->isValidPage(previous)) {
                return;
            }
            older.load(previous);
            if (!isWalkable(older)) {
                return;
            }
            page = &older;
        }
    }
}

// Moves links from oldPage to newPage and keeps the offset: with 12 and 40, (12, 256) becomes (40,
// 256). The first record that refers to stopPage ends the walk.
void RecordingTable::changeTimelinePage(uint32_t oldPage, uint32_t newPage, uint32_t stopPage) {
    relink([&](Page& page, RecordingTableElement& record, uint32_t offset) {
        if (record.position().number() == stopPage) {
            return false;
        }
        if (record.position().number() == oldPage) {
            record.setPosition(PagePosition(newPage, record.position().offset()));
            record.serializeAt(page.buffer(), static_cast<int32_t>(offset));
        }
        return true;
    });
}

// Points the records' back links to newPage, newest first, until one leads to the preceding page.
// That link and the older ones stay as they are.
void RecordingTable::changeTablePage(uint32_t, uint32_t newPage) {
    relink([&](Page& page, RecordingTableElement& record, uint32_t offset) {
        if (record.prevPosition().number() == page.previous() && page.previous() != 0) {
            return false;
        }
        if (record.prevPosition().number() == 0 && page.previous() == 0) {
            return true; // the table's first record links nowhere
        }
        record.setPrevPosition(PagePosition(newPage, record.prevPosition().offset()));
        record.serializeAt(page.buffer(), static_cast<int32_t>(offset));
        return true;
    });
}
