/*
 * Appends one element for each accepted record and links it to the previous one of the same media
 * type and mask. Two maps hold the running state: the last video stream and sequence per mask,
 * which decides refusals, and the last position per type and mask, which supplies the links. They
 * live only in memory, so opening for writing and truncating rebuild them from the current page.
 * The oldest page is loaded beside the current one to tell where the timeline starts.
 */
#include "vazava/Timeline.h"

#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/FreePageList.h"
#include "vazava/Storage.h"
#include "vazava/transaction/OverwriteTransaction.h"

void Timeline::clearMaps() {
    _lastVideoSequence.clear();
    for (auto& positions : _lastPosition) {
        positions.clear();
    }
}

// The video sequences are left alone, so a frame that continues its stream is still accepted after
// an old page is gone.
void Timeline::forgetPage(uint32_t number) {
    for (auto& positions : _lastPosition) {
        for (auto entry = positions.begin(); entry != positions.end();) {
            entry = entry->second.number() == number ? positions.erase(entry) : std::next(entry);
        }
    }
}

void Timeline::rebuildMaps() {
    Page* page = currentPage();
    // The walk below steps by a fixed record size, so a page with another item size cannot be read
    // this way.
    if (!page || page->isEmpty() || page->itemSize() != TimelineElement::RecordSize) {
        return;
    }
    uint32_t remaining = page->elementMask();
    TimelineElement element;
    // Going backwards, the first element met for a type and mask is the newest, and the count
    // check keeps older ones from replacing it. The walk ends early once each bit of the page's
    // element mask has been met in a video element.
    for (uint32_t i = page->itemCount(); i-- > 0 && remaining != 0;) {
        const uint32_t offset = page->firstItemOffset() + i * TimelineElement::RecordSize;
        if (!readElement(*page, offset, element)) {
            continue;
        }
        const uint32_t mask = element.mask().getFlags();
        if (element.mediaType() >= MediaTypes || _lastPosition[element.mediaType()].count(mask)) {
            continue;
        }
        _lastPosition[element.mediaType()][mask] = PagePosition(page->pageNumber(), offset);
        if (element.mediaType() == 0) {
            _lastVideoSequence[mask] = {element.streamID(), element.sequence()};
            remaining &= ~mask;
        }
    }
}

void Timeline::init(Storage* storage, bool write, uint32_t lastPage) {
    Track::init(storage, write, lastPage);
    clearMaps();
    if (write && lastPage != 0) {
        rebuildMaps();
        loadFirstPageToOverwrite();
    }
}

bool Timeline::close(bool flush) {
    const bool closed = Track::close(flush);
    clearMaps();
    return closed;
}

void Timeline::truncateAfter(uint64_t key, IRecordable& scratch) {
    Track::truncateAfter(key, scratch);
    // The maps may name elements that were just cut off, so they are built afresh from what is now
    // the current page.
    clearMaps();
    if (!isEmpty()) {
        rebuildMaps();
    }
}

void Timeline::overwrite(uint64_t before) {
    TimelineElement scratch;
    truncateBefore(before, scratch);
    if (isEmpty()) {
        clearMaps();
    }
}

bool Timeline::refuses(const TimelineLinkedElement& element) const {
    // Only video frames depend on the frame before them; audio, text-in and data stand alone.
    if (element.mediaType() != 0 || element.sequence() == 0) {
        return false;
    }
    const auto last = _lastVideoSequence.find(element.mask().getFlags());
    // After sequence 7 of stream 3, only 8 of stream 3 passes, or a frame with sequence 0. The sum
    // is 32 bits wide, so 65535 gives 65536 and does not wrap to 0.
    return last == _lastVideoSequence.end() || last->second.streamID != element.streamID() ||
           uint32_t{last->second.sequence} + 1 != element.sequence();
}

PagePosition Timeline::write(const TimelineLinkedElement& element, const PagePosition& mediaPosition,
                             TimelineElement& out) {
    if (refuses(element)) {
        debugPrintln("[IGNORE] Timeline::write() NEED KEY %" PRIu64, element.key());
        return PagePosition();
    }
    Page* page = currentPage();
    const uint32_t left = page ? page->pageNumber() : 0;
    if (!page || page->freeSpace() < TimelineElement::RecordSize) {
        // The new page may make the storage overwrite its oldest recording, the element's own included.
        const uint64_t round = _storage->overwriteRound();
        advanceWritePage();
        // An unchanged round means this advance set off no overwrite, so an earlier bound is not
        // held against the element. If the advance did overwrite up to key 500, key 480 is dropped
        // and key 500 is still written.
        if (_storage->overwriteRound() != round && _storage->overwrittenBefore() > element.key()) {
            debugPrintln("[IGNORE] Timeline::write() OVERWRITTEN %" PRIu64, element.key());
            return PagePosition();
        }
    }
    const uint32_t type = element.mediaType();
    const uint32_t mask = element.mask().getFlags();
    PagePosition previous;
    if (type < MediaTypes) {
        // Looked up only after the page advance, because an overwrite that empties the timeline
        // also clears the maps.
        const auto last = _lastPosition[type].find(mask);
        if (last != _lastPosition[type].end()) {
            previous = last->second;
        }
    }
    Page* current = currentPage();
    // When the last element lies on the page just left, the link takes the number that the new
    // page records as its predecessor, so the two agree.
    if (previous.number() != 0 && left != 0 && previous.number() == left && current->pageNumber() != left) {
        previous.setNumber(current->previous());
    }
    out.setMediaType(type);
    out.setMask(element.mask());
    out.setSecondaryMask(element.secondaryMask());
    out.setDateTime(element.dateTime());
    out.setStreamID(element.streamID());
    out.setSequence(element.sequence());
    out.setMediaPosition(mediaPosition);
    out.setPosition(previous);
    out.setSize(element.headerSize() + element.payloadSize());
    out.setMediaId(element.key());
    const PagePosition position = Track::write(out);
    if (type < MediaTypes) {
        // Stored only after the append, so the element links to its predecessor and the next one
        // links to it.
        _lastPosition[type][mask] = position;
    }
    if (type == 0) {
        _lastVideoSequence[mask] = {element.streamID(), element.sequence()};
    }
    current = currentPage();
    // Runs once a second page exists; until then oldestPage() answers with the current page.
    if (!_overwritePage.hasImage() && current && current->previous() != 0) {
        loadFirstPageToOverwrite();
    }
    return position;
}

Page* Timeline::oldestPage() {
    if (isEmpty()) {
        return nullptr;
    }
    return _overwritePage.hasImage() ? &_overwritePage : currentPage();
}

uint32_t Timeline::firstTimeStamp() {
    Page* page = oldestPage();
    return page ? page->timeStampBasis() : 0;
}

uint64_t Timeline::firstMediaID() {
    Page* page = oldestPage();
    if (!page) {
        return 0;
    }
    TimelineElement element;
    for (uint32_t i = 0; i < page->itemCount(); ++i) {
        const uint32_t offset = page->firstItemOffset() + i * TimelineElement::RecordSize;
        if (readElement(*page, offset, element) && element.mediaType() <= 1) {
            return element.mediaId();
        }
    }
    // This key may belong to an element of another type, so it serves only when no element of type
    // 0 or 1 was found.
    return page->firstItemID();
}

void Timeline::removeFirstPage() {
    if (isEmpty()) {
        return;
    }
    Page* first = loadFirstPageToOverwrite();
    if (!first) {
        return;
    }
    FreePageList pages;
    const uint32_t removed = first->pageNumber();
    pages.addRange(removed, removed);
    if (first->next() != 0) {
        Page* page = loadPageToOverwrite(first->next());
        TimelineElement scratch;
        removeItemsBefore(*page, page->firstItemID(), scratch);
        OverwriteTransaction(_storage, pages, page, page != currentPage(), true).commit();
        _storage->updateTrackInfoFirst(PageType::Timeline, page->pageNumber(), page->checksum());
        // Later elements must not link to the freed page; a mask last seen there starts again with
        // an empty previous position.
        forgetPage(removed);
        return;
    }
    FormatableBuffer<128> line("Timeline::removeFirstPage deleteTrack(%d)", static_cast<int32_t>(removed));
    _storage->logError(line.getString(), true);
    deleteTrack(pages);
    // With no next page the whole timeline is gone, so the sequences go too and video must start
    // again at sequence 0.
    clearMaps();
}
