/*
 * Appends elements to a chain of pages and walks a cursor over them in both directions. Two slots,
 * _pageA and _pageB, take turns: a neighbour is loaded or created in the idle slot and becomes
 * current through swapPages or the caller of allocateNextPage. init has to run first, since it
 * gives the slots their context and cache. Writing goes through write, allocateNextPage and
 * appendRecord; reading goes through seek, next and previous, which compare stamps and keys before
 * they accept a neighbour. The overloads that take a Page work on the caller's page and leave the
 * cursor alone.
 */
#include "vazava/Track.h"

#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/OverflowRemainingWriter.h"
#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/pager/PageSnapshot.h"

namespace {
// Releases a page lock that is still held when an exception leaves the append.
class HeldLock {
public:
    // The page must not be null here. A null _page later on means that the guard no longer owns a
    // lock.
    explicit HeldLock(Page* page) : _page(page) { _page->lock(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() {
        if (_page) {
            _page->unlock();
        }
    }
    // The lock was handed over (released, or replaced by the lock of page).
    void handOver(Page* page) { _page = page; }

private:
    Page* _page;
};
} // namespace

void Track::init(Storage* storage, bool write, uint32_t lastPage) {
    _storage = storage;
    // The slots are prepared even when the track has no page yet, because allocateNextPage creates
    // the first page in one of them.
    for (Page* slot : {&_pageA, &_pageB, &_overwritePage}) {
        slot->setContext(storage->superBlock());
        slot->setCache(storage->pageCache());
    }
    _currentPage = &_pageA;
    _writable = write;
    _position.clear();
    _crossings = 0;
    // Zero stands for a track without pages: the current slot stays without an image, so
    // currentPage() returns null and isEmpty() returns true.
    if (lastPage == 0) {
        return;
    }
    Page& page = *_currentPage;
    if (write) {
        page.load(lastPage);
    } else {
        page.loadReadOnly(lastPage);
    }
    // The slot is unloaded before the throw, so a page of another type or with a bad layout does
    // not stay attached as the current page.
    if (!(page.type() == pageType()) || !page.hasSaneLayout()) {
        FormatableBuffer<512> line("%s %s:%d", "Track::init", storage->path().c_str(), lastPage);
        page.unload();
        storage->logError(line.getString(), false);
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLoadError);
    }
    if (page.isEmpty()) {
        // Behind a payload continued from the previous page, if there is one.
        page.buffer().setPosition(static_cast<int32_t>(page.firstItemOffset()));
    } else if (write) {
        // Appending resumes one item size behind the last item: a last item at 300 with items of
        // 24 bytes puts the buffer at 324. A reader needs no position here, since readElement
        // passes its own offset.
        page.buffer().setPosition(static_cast<int32_t>(page.lastItemOffset() + page.itemSize()));
    }
    FormatableBuffer<16> type;
    FormatableBuffer<256> line("Track::init() %s page#=%u last_offset=%u last_id=%" PRIu64 " type=%s",
                               write ? "WRITE" : "READ", lastPage, page.lastItemOffset(), page.lastItemID(),
                               pageType().toText(type));
    storage->logInfo(line.getString(), false);
}

// The pages are unloaded even when the final flush fails; that failure shows in the result.
// Afterwards _currentPage is null, so write throws and seek returns false until init or
// loadCurrentPage sets it again.
bool Track::close(bool flush) {
    if (!currentPage()) {
        return true;
    }
    bool closed = true;
    if (flush) {
        try {
            this->flush();
        } catch (const SystemException& e) {
            debugPrintExceptionln(e);
            closed = false;
        }
    }
    _pageA.unload();
    _pageB.unload();
    _overwritePage.unload();
    _currentPage = nullptr;
    _position.clear();
    return closed;
}

uint32_t Track::newPageNumber() { return _storage->allocatePage(pageType()); }

void Track::loadCurrentPage(uint32_t number) {
    if (!_currentPage) {
        _currentPage = &_pageA;
    }
    _currentPage->load(number);
}

// Creates the successor in the idle slot, links the two pages and flushes the old one.
// _currentPage is not switched to the new page here, so the caller must store the returned
// pointer.
Page* Track::allocateNextPage(IPageInitializer* initializer) {
    _currentPage->unlock();
    const bool hadPage = currentPage() != nullptr;
    // The page may cost the storage its oldest recording, this track's pages, or all of them, included.
    const uint32_t number = newPageNumber();
    // Asked again after the allocation, because deleteTrack empties the slots and points
    // _currentPage back at _pageA. For the same reason otherPage() must not be evaluated any
    // earlier.
    Page* current = currentPage();
    _restarted = hadPage && !current;
    Page& created = otherPage();
    // Without a predecessor the page starts a chain, with previous 0 and the invalid checksum.
    // After a restart the initializer is left out, because the record whose payload it would
    // continue is gone.
    if (!current || current->pageNumber() == 0) {
        created.create(pageType(), number, itemSize(), 0, Page::InvalidPageChecksum,
                       _restarted ? nullptr : initializer);
    } else {
        created.create(pageType(), number, itemSize(), current->pageNumber(), current->checksum(),
                       initializer);
        // The forward link needs the new page's stamp, so it can be set only after create. The
        // flush comes before the unload so that the link is written while the slot still holds the
        // page.
        current->lock();
        current->setNext(number);
        current->setNextChecksum(created.checksum());
        current->unlock();
        _storage->flushPage(current);
        // The old page's number is compared once more after the flush. If it is not the one given
        // to create, the back link and its stamp are corrected, or previous() would look for the
        // page under the wrong number.
        if (current->pageNumber() != created.previous()) {
            debugPrintln("result(%d) previous(%d) change %d", number, created.previous(),
                         current->pageNumber());
            created.setPrevious(current->pageNumber());
            created.setPreviousChecksum(current->checksum());
        }
        current->unload();
    }
    _storage->noteTrackLastPage(created);
    created.lock();
    return &created;
}

// The caller takes the offset before the call, because writeRecord writes at the buffer position.
// Emptiness is noted before the count goes up, since the first item also sets the page's first key
// and time basis. The element mask is a union: flags 0x1 followed by 0x4 give 0x5.
void Track::appendRecord(Page& page, const IRecordable& element, uint32_t offset) {
    const bool first = page.isEmpty();
    element.writeRecord(page.buffer());
    if (first) {
        page.setFirstItemID(element.key());
        page.setTimeStampBasis(_storage->timeStampBasis());
    }
    page.setItemCount(page.itemCount() + 1);
    page.setLastItemOffset(offset);
    page.setLastItemID(element.key());
    if (element.hasMask()) {
        page.setElementMask(page.elementMask() | element.mask().getFlags());
    }
}

// Puts the record on a page with room for its header, then as much payload as fits, and hands the
// rest to the next page. With 60 bytes free behind the record and a payload of 100, bytes 0 to 59
// stay and the 40 bytes from 60 on move over. The result is the position of the record, not of the
// continued payload.
PagePosition Track::write(const IRecordable& element) {
    const uint32_t header = element.headerSize();
    const uint32_t payload = element.payloadSize();
    const uint32_t dataArea = _storage ? _storage->pageSize() - Page::IndexData : 0;
    // A record lies in one page and its payload in at most one more: larger elements are refused whole.
    if (!_currentPage || !_writable || header > dataArea || payload > dataArea ||
        (currentPage() && _currentPage->isReadOnly())) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::WriteError);
    }
    Page* page = _currentPage;
    HeldLock lock(page);
    if (page->freeSpace() < header) {
        // allocateNextPage releases the old page's lock itself, so the guard lets go first. If the
        // allocation throws, the destructor then does not unlock the page a second time.
        lock.handOver(nullptr);
        page = _currentPage = allocateNextPage(nullptr);
        lock.handOver(page);
    }
    PagePosition position(page->pageNumber(), static_cast<uint32_t>(page->buffer().position()));
    appendRecord(*page, element, position.offset());
    if (payload) {
        const uint32_t space = page->freeSpace();
        if (payload <= space) {
            element.writePayload(page->buffer(), 0, payload);
        } else {
            // No space at all is a normal case: the record ended exactly at the page's end, and
            // the whole payload goes to the next page.
            if (space) {
                element.writePayload(page->buffer(), 0, space);
            }
            OverflowRemainingWriter rest(element, space, payload - space);
            lock.handOver(nullptr);
            page = _currentPage = allocateNextPage(&rest);
            lock.handOver(page);
            if (_restarted) {
                // The page that held the record went with the track's old pages: the element is stored
                // whole on the new first page, or not at all.
                if (page->freeSpace() < header + payload) {
                    throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::WriteError);
                }
                position.set(page->pageNumber(), static_cast<uint32_t>(page->buffer().position()));
                appendRecord(*page, element, position.offset());
                element.writePayload(page->buffer(), 0, payload);
            } else if (page->previous() != position.number()) {
                position.setNumber(page->previous());
            }
        }
    }
    return position;
}

void Track::flush() {
    if (_writable && currentPage() && _currentPage->isDirty()) {
        _storage->flushPage(_currentPage);
    }
}

bool Track::isEmpty() {
    Page* page = currentPage();
    return !page || (page->isEmpty() && page->previous() == 0);
}

// Asks whether the element fits whole on the current page. write needs room for just the header
// and can split the payload, so false does not mean that write would fail.
bool Track::canWrite(const IRecordable& element) {
    Page* page = currentPage();
    return page && page->freeSpace() >= element.headerSize() + element.payloadSize();
}

void Track::advanceWritePage() {
    Page* page = _currentPage;
    // allocateNextPage expects the current page locked and returns the new one locked, hence the
    // lock before the call and the unlock after it. _currentPage must not be null.
    page->lock();
    _currentPage = allocateNextPage(nullptr);
    _currentPage->unlock();
}

// Both bounds are the starts of items and belong to the page. The item count is tested as well,
// because an empty page still has offsets that a position could match. Whether the offset falls on
// an item boundary is not checked.
bool Track::isOutsidePage(Page& page, const PagePosition& position) {
    return page.pageNumber() != position.number() || position.offset() < page.firstItemOffset() ||
           position.offset() > page.lastItemOffset() || page.itemCount() == 0;
}

bool Track::isWalkable(Page& page) { return page.hasImage() && page.type() == pageType() && page.hasSaneLayout(); }

bool Track::readElement(Page& page, uint32_t offset, IRecordable& element) {
    // The sum is made in 64 bits: in 32 bits an offset of 4294967280 plus a header of 32 would
    // wrap round to 16. The payload is left out of the check because it may continue on the next
    // page.
    if (isOutsidePage(page, PagePosition(page.pageNumber(), offset)) ||
        static_cast<uint64_t>(offset) + element.headerSize() > static_cast<uint64_t>(page.buffer().size())) {
        return false;
    }
    element.deserializeAt(page.buffer(), static_cast<int32_t>(offset));
    return true;
}

// The count is net, so five pages forward and five back give 0. With a chain limit of 3, the
// fourth net step in one direction returns false. A successful cursor seek starts again at 0.
bool Track::crossPage(int32_t direction) {
    _crossings += direction;
    const int64_t distance = _crossings < 0 ? -_crossings : _crossings;
    return distance <= static_cast<int64_t>(_storage->chainLimit());
}

// Turns a failed load into false, so callers can treat an unreadable page like an overwritten one.
// After such a failure the slot is unloaded, whereas number 0 returns before the slot is touched.
bool Track::loadReadOnly(Page& slot, uint32_t number) {
    if (number == 0) {
        return false;
    }
    try {
        slot.loadReadOnly(number);
        return true;
    } catch (const SystemException& e) {
        debugPrintExceptionln(e);
        slot.unload();
        return false;
    }
}

bool Track::reloadCopy(Page& slot, Page& copy) {
    if (!loadReadOnly(slot, copy.pageNumber())) {
        return false;
    }
    // The stamp has to be the one the copy carries. A page reused for other content since then is
    // thereby not mistaken for the same page with more items.
    if (!isWalkable(slot) || slot.checksum() != copy.checksum()) {
        slot.unload();
        return false;
    }
    return true;
}

bool Track::current(IRecordable& element, int32_t& status) {
    Page* page = currentPage();
    if (!page || page->pageNumber() != _position.number() || !readElement(*page, _position.offset(), element)) {
        status = TrackInvalid;
        return false;
    }
    return true;
}

// Steps inside the page first, then rereads the live page behind a private copy, and at last
// follows the next link. After TrackEnd the same cursor can be asked again once more has been
// written; TrackInvalid says that the position or the neighbour did not pass the checks.
bool Track::next(IRecordable& element, int32_t& status) {
    Page* page = currentPage();
    if (!page || page->pageNumber() != _position.number() || page->itemSize() == 0) {
        status = TrackInvalid;
        return false;
    }
    // A cursor put at the start of a page that had no items yet waits for the first one.
    const bool waiting = page->isEmpty() && _position.offset() == page->firstItemOffset();
    if (!waiting) {
        if (isOutsidePage(*page, _position)) {
            status = TrackInvalid;
            return false;
        }
        // Items lie one item size apart, so a cursor at 200 with items of 24 bytes moves to 224.
        if (_position.offset() != page->lastItemOffset()) {
            _position.setOffset(_position.offset() + page->itemSize());
            if (!readElement(*page, _position.offset(), element)) {
                status = TrackInvalid;
                return false;
            }
            return true;
        }
    }
    if (page->next() == 0) {
        // Without a private copy there is no newer state to fetch, so a missing next link is the
        // end of the track.
        if (!page->isPrivateCopy()) {
            status = TrackEnd;
            return false;
        }
        Page& live = otherPage();
        if (!reloadCopy(live, *page)) {
            debugPrintln("Track::next() FAILED 1. OVERWRITTEN");
            status = TrackInvalid;
            return false;
        }
        // Growth shows in the last offset: a copy ending at 200 and a live page ending at 248 mean
        // new items. With items of 24 bytes the cursor goes on to 224, the first new item, and not
        // to the newest. A waiting cursor keeps its offset, because that is where the first item
        // appears.
        const bool grown = waiting ? !live.isEmpty() : live.lastItemOffset() > page->lastItemOffset();
        if (grown) {
            page->unload();
            swapPages();
            if (!waiting) {
                _position.setOffset(_position.offset() + live.itemSize());
            }
            if (!readElement(live, _position.offset(), element)) {
                status = TrackInvalid;
                return false;
            }
            return true;
        }
        // Nothing was added, so the copy stays current and a later call can compare it with the
        // live page again.
        if (live.next() == 0) {
            live.unload();
            status = TrackEnd;
            return false;
        }
        // The live page gained no items but has a successor. It replaces the copy, which lacks the
        // next link that the loop below follows.
        page->unload();
        swapPages();
        page = _currentPage;
    }
    // Over to the next page; pages that hold only a continued payload are stepped over.
    for (;;) {
        PageSnapshot snapshot(*page);
        Page& following = otherPage();
        const uint64_t lastKey = page->lastItemID();
        const bool keyed = !page->isEmpty();
        // Link, type, layout and key order are checked before the cursor moves. A last key of 90
        // followed by a first key of 85 is refused, while 90 followed by 90 passes. crossPage
        // stands last so that a refused neighbour is not counted.
        if (!loadReadOnly(following, page->next()) || !snapshot.isLinkedTo(following) || !isWalkable(following) ||
            (keyed && !following.isEmpty() && following.firstItemID() < lastKey) || !crossPage(1)) {
            debugPrintln("Track::next() FAILED 2. OVERWRITTEN");
            following.unload();
            status = TrackInvalid;
            return false;
        }
        page->unload();
        swapPages();
        page = _currentPage;
        _position.set(page->pageNumber(), page->firstItemOffset());
        if (!page->isEmpty()) {
            break;
        }
        if (page->next() == 0) {
            status = TrackEnd; // the cursor waits here for the page's first item
            return false;
        }
    }
    if (!readElement(*page, _position.offset(), element)) {
        status = TrackInvalid;
        return false;
    }
    return true;
}

// Goes back one item size or, from a page's first item, to the last item of the nearest preceding
// page that holds items. Unlike next, it rereads no live page, since new items are appended behind
// the cursor's page content and not before it.
bool Track::previous(IRecordable& element, int32_t& status) {
    Page* page = currentPage();
    if (!page || page->pageNumber() != _position.number() || page->itemSize() == 0) {
        status = TrackInvalid;
        return false;
    }
    const bool waiting = page->isEmpty() && _position.offset() == page->firstItemOffset();
    if (!waiting) {
        if (isOutsidePage(*page, _position)) {
            status = TrackInvalid;
            return false;
        }
        if (_position.offset() != page->firstItemOffset()) {
            _position.setOffset(_position.offset() - page->itemSize());
            if (!readElement(*page, _position.offset(), element)) {
                status = TrackInvalid;
                return false;
            }
            return true;
        }
    }
    for (;;) {
        // The cursor stays where it is when the chain has no earlier page, so a following next
        // still works from there.
        if (page->previous() == 0) {
            status = TrackEnd;
            return false;
        }
        Page& preceding = otherPage();
        // The preceding page must carry the stamp kept in this page's back link. Keys are compared
        // only when both pages hold items and share a link tag; otherwise the stamp alone has to
        // vouch for the neighbour.
        const bool overwritten =
            !loadReadOnly(preceding, page->previous()) || !isWalkable(preceding) ||
            preceding.checksum() != page->previousChecksum() ||
            (!page->isEmpty() && !preceding.isEmpty() && preceding.linkTag() == page->linkTag() &&
             preceding.lastItemID() > page->firstItemID()) ||
            !crossPage(-1);
        if (overwritten) {
            debugPrintln("Track::previous() FAILED. OVERWRITTEN");
            preceding.unload();
            status = TrackInvalid;
            return false;
        }
        page->unload();
        swapPages();
        page = _currentPage;
        _position.set(page->pageNumber(), page->lastItemOffset());
        if (!page->isEmpty()) {
            break;
        }
    }
    if (!readElement(*page, _position.offset(), element)) {
        status = TrackInvalid;
        return false;
    }
    return true;
}

// An offset before the first item fails at once. One behind the last item may have been written
// since a private copy was taken, so the live page is read once and replaces the copy if it covers
// the position.
bool Track::seekCurrent(const PagePosition& position) {
    Page* page = currentPage();
    if (position.offset() < page->firstItemOffset()) {
        return false;
    }
    if (position.offset() <= page->lastItemOffset() && !page->isEmpty()) {
        return true;
    }
    if (!page->isPrivateCopy()) {
        return false;
    }
    Page& live = otherPage();
    if (!reloadCopy(live, *page) || isOutsidePage(live, position)) {
        debugPrintln("Track::seek() RELOAD FAILED");
        live.unload();
        return false;
    }
    page->unload();
    swapPages();
    return true;
}

bool Track::seek(const PagePosition& position) {
    if (!_currentPage) {
        return false;
    }
    Page* page = currentPage();
    if (page && position.number() == page->pageNumber()) {
        if (!seekCurrent(position)) {
            return false;
        }
    } else {
        // The target is loaded into the idle slot and checked there. The current page and
        // _position change only after it has passed, so a failed seek leaves the cursor as it was.
        Page& target = otherPage();
        if (!loadReadOnly(target, position.number()) || !isWalkable(target) || isOutsidePage(target, position)) {
            FormatableBuffer<16> mine, theirs;
            pageType().toString(mine);
            if (target.hasImage()) {
                target.type().toString(theirs);
            }
            debugPrintln("Track::seek() FAILED. cur(%d), type(%s vs. %s), pos(%d, %d) temp(%d, %d, %d, %d)",
                         position.number(), mine.getString(), theirs.getString(), position.number(),
                         position.offset(), target.pageNumber(), target.firstItemOffset(), target.lastItemOffset(),
                         target.itemCount());
            target.unload();
            return false;
        }
        if (page) {
            page->unload();
        }
        swapPages();
    }
    _position = position;
    _crossings = 0;
    return true;
}

// Going through seek also resets the crossing count. On a page without items it returns false,
// unless the page is a private copy whose live page has gained some.
bool Track::seekToPageFirst() {
    Page* page = currentPage();
    return page && seek(PagePosition(page->pageNumber(), page->firstItemOffset()));
}

bool Track::seekToPageLast() {
    Page* page = currentPage();
    return page && seek(PagePosition(page->pageNumber(), page->lastItemOffset()));
}

bool Track::seek(Page& page, const PagePosition& position) {
    // An image that already has the wanted number is used as it is and not read again, so it can
    // be older than the stored page.
    if (!page.hasImage() || page.pageNumber() != position.number()) {
        if (!loadReadOnly(page, position.number())) {
            return false;
        }
    }
    if (!(page.type() == pageType())) {
        debugPrintln("Track::seek() FAILED. INVALID TYPE");
        return false;
    }
    if (!page.hasSaneLayout() || isOutsidePage(page, position)) {
        debugPrintln("Track::seek() FAILED. INVALID POSITION");
        return false;
    }
    page.buffer().setPosition(static_cast<int32_t>(position.offset()));
    return true;
}

bool Track::readAt(Page& page, const PagePosition& position, IRecordable& element) {
    return seek(page, position) && readElement(page, position.offset(), element);
}

// Moves a position the caller keeps, with the caller's page as the only slot. Since a load
// replaces the image, what is needed from the old page is copied out first.
bool Track::next(Page& page, PagePosition& position, IRecordable& element) {
    if (!page.hasImage() || page.pageNumber() != position.number()) {
        if (!loadReadOnly(page, position.number())) {
            return false;
        }
    }
    if (!isWalkable(page) || isOutsidePage(page, position) || page.itemSize() == 0) {
        return false;
    }
    if (position.offset() != page.lastItemOffset()) {
        position.setOffset(position.offset() + page.itemSize());
        return readElement(page, position.offset(), element);
    }
    if (page.next() == 0) {
        if (!page.isPrivateCopy()) {
            return false;
        }
        // Stamp and last offset are saved before the reload, which overwrites the page they come
        // from. Without them neither a reused page nor new items could be recognised.
        const uint32_t stamp = page.checksum();
        const uint32_t last = page.lastItemOffset();
        if (!loadReadOnly(page, page.pageNumber()) || !isWalkable(page) || page.checksum() != stamp) {
            return false;
        }
        if (page.lastItemOffset() > last) {
            position.setOffset(position.offset() + page.itemSize());
            return readElement(page, position.offset(), element);
        }
        if (page.next() == 0) {
            return false;
        }
    }
    // These values describe the page being left and are gone after the load. The position changes
    // only once the new page has passed, so after a refusal the next call finds the numbers
    // differing and loads the old page again.
    const uint64_t lastKey = page.lastItemID();
    const uint32_t nextStamp = page.nextChecksum();
    if (!loadReadOnly(page, page.next()) || !isWalkable(page) || page.checksum() != nextStamp ||
        (!page.isEmpty() && page.firstItemID() < lastKey)) {
        debugPrintln("Track::next() FAILED. OVERWRITTEN");
        return false;
    }
    position.set(page.pageNumber(), page.firstItemOffset());
    return readElement(page, position.offset(), element);
}

bool Track::previous(Page& page, PagePosition& position, IRecordable& element) {
    if (!page.hasImage() || page.pageNumber() != position.number()) {
        if (!loadReadOnly(page, position.number())) {
            return false;
        }
    }
    if (!isWalkable(page) || isOutsidePage(page, position) || page.itemSize() == 0) {
        return false;
    }
    if (position.offset() != page.firstItemOffset()) {
        position.setOffset(position.offset() - page.itemSize());
        return readElement(page, position.offset(), element);
    }
    if (page.previous() == 0) {
        return false;
    }
    // Going back, the neighbour must match the stamp in the back link and must not end on a key
    // above this page's first: with a first key of 40, a preceding last key of 45 is refused.
    const uint64_t firstKey = page.firstItemID();
    const uint32_t previousStamp = page.previousChecksum();
    if (!loadReadOnly(page, page.previous()) || !isWalkable(page) || page.checksum() != previousStamp ||
        page.lastItemID() > firstKey) {
        debugPrintln("Track::previous() FAILED. OVERWRITTEN");
        return false;
    }
    position.set(page.pageNumber(), page.lastItemOffset());
    return readElement(page, position.offset(), element);
}
