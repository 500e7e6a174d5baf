/*
 * Shortens a track at either end by key, or deletes it whole. Both directions collect the pages
 * that become free, trim the one page that the key falls into, commit a transaction with the page
 * and the list, and then update the storage's track info. When no page is left, deleteTrack takes
 * over and the trimming is skipped. The methods rely on keys that do not decrease along the chain.
 */
#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/FreePageList.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/Storage.h"
#include "vazava/Track.h"
#include "vazava/VazavaException.h"
#include "vazava/transaction/OverwriteTransaction.h"
#include "vazava/transaction/PageFlushTransaction.h"
#include "vazava/transaction/TrackDeletionTransaction.h"
#include "vazava/transaction/TruncateAfterTransaction.h"

namespace {
const char* typeText(const PageType& type, FormatableBuffer<16>& text) {
    return type.toText(text);
}

// A single page is a range with equal ends: page 7 is added as 7 to 7.
void addPage(FreePageList& pages, uint32_t number) {
    pages.addRange(number, number);
}
} // namespace

void Track::loadForWriting(Page& slot, uint32_t number) {
    // The number is checked before the load, and a page that is not walkable is released before
    // the throw, so the slot is left empty.
    if (!_storage->superBlock()->isValidPage(number)) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLoadError);
    }
    slot.load(number);
    if (!isWalkable(slot)) {
        slot.unload();
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLoadError);
    }
}

bool Track::dropPagesAfter(uint64_t key, FreePageList& pages, const char* owner) {
    FormatableBuffer<16> type;
    const uint32_t limit = _storage->chainLimit();
    // With pages whose first keys are 10, 40 and 70 and a key of 50, the page of 70 is collected
    // and the page of 40 becomes current. It may still hold keys above 50, which removeAfter cuts.
    for (uint32_t steps = 0; _currentPage->firstItemID() > key || _currentPage->isEmpty(); ++steps) {
        Page& current = *_currentPage;
        // An empty last page behind others holds no key of its own: it goes with the pages it follows.
        if (current.isEmpty() && current.previous() == 0) {
            return false;
        }
        // Even the first page starts behind the key, so nothing remains to keep. After true the
        // caller must not use the current page, because deleteTrack has unloaded the slots.
        if (current.previous() == 0) {
            addPage(pages, current.pageNumber());
            debugPrintln("%s::truncateAfter : free %s %u (deleted)", owner, typeText(pageType(), type),
                         current.pageNumber());
            deleteTrack(pages);
            return true;
        }
        // Bounds the walk, since links that form a circle would otherwise keep it going for ever.
        if (steps > limit) {
            throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLinkError);
        }
        // The preceding page is about to be loaded for writing into another slot. Releasing it
        // here avoids two writable images of the same page.
        if (_overwritePage.hasImage() && _overwritePage.pageNumber() == current.previous()) {
            _overwritePage.unload();
        }
        // Loaded before the current page is listed and unloaded, so if this throws, the current
        // page is still attached.
        loadForWriting(otherPage(), current.previous());
        addPage(pages, current.pageNumber());
        debugPrintln("%s::truncateAfter : free %s %u", owner, typeText(pageType(), type),
                     current.pageNumber());
        current.unload();
        swapPages();
        if (!_currentPage->isEmpty() && _currentPage->firstItemID() <= key) {
            break;
        }
    }
    return false;
}

void Track::truncateAfter(uint64_t key, IRecordable& scratch) {
    if (isEmpty()) {
        return;
    }
    FreePageList pages;
    if (dropPagesAfter(key, pages, "Track")) {
        return;
    }
    removeAfter(*_currentPage, key, scratch);
    TruncateAfterTransaction(_storage, pages, _currentPage).commit();
    _storage->updateTrackInfoLast(pageType(), _currentPage->pageNumber(), _currentPage->checksum());
}

void Track::removeAfter(Page& page, uint64_t key, IRecordable& scratch) {
    FormatableBuffer<16> type;
    // The link is cleared even if no item has to go, because the pages behind this one are being
    // freed.
    page.setNext(0);
    page.setNextChecksum(Page::InvalidPageChecksum);
    if (page.isEmpty() || page.lastItemID() <= key) {
        debugPrintln("Track::removeAfter : no need to remove after : %s last item = %" PRIu64,
                     typeText(pageType(), type), page.lastItemID());
        const uint32_t end =
            page.isEmpty() ? page.firstItemOffset() : page.lastItemOffset() + page.itemSize();
        page.buffer().setPosition(static_cast<int32_t>(end));
        _position.set(page.pageNumber(), end);
        return;
    }
    debugPrintln("Track::removeAfter : lastItemID = %" PRIu64 ", after = %" PRIu64, page.lastItemID(), key);
    uint32_t count = 0, mask = 0, lastOffset = 0;
    uint64_t lastKey = 0;
    uint32_t offset = page.firstItemOffset();
    // The first key above the limit ends the loop: with keys 3, 5 and 8 and a limit of 5, two
    // items remain and the last key is 5. The mask is rebuilt from the kept items, since flags
    // cannot be taken out of a union.
    while (count < page.itemCount() && readElement(page, offset, scratch) && scratch.key() <= key) {
        if (scratch.hasMask()) {
            mask |= scratch.mask().getFlags();
        }
        lastKey = scratch.key();
        lastOffset = offset;
        ++count;
        offset += static_cast<uint32_t>(scratch.getSerializedSize());
    }
    const uint32_t newLast = count ? lastOffset : Page::IndexData;
    debugPrintln("Track::removeAfter : page %s %u updated : id(%" PRIu64 "), last = %u -> %u",
                 typeText(pageType(), type), page.pageNumber(), lastKey, page.lastItemOffset(), newLast);
    page.setItemCount(count);
    page.setElementMask(mask);
    page.setLastItemID(count ? lastKey : 0);
    page.setLastItemOffset(newLast);
    const uint32_t end = count ? newLast + page.itemSize() : Page::IndexData;
    page.buffer().setPosition(static_cast<int32_t>(end));
    _position.set(page.pageNumber(), end);
}

bool Track::truncateBefore(uint64_t key, IRecordable& scratch) {
    if (isEmpty()) {
        return false;
    }
    Page* page = loadFirstPageToOverwrite();
    if (!page || page->firstItemID() >= key) {
        return false;
    }
    FreePageList pages;
    const uint32_t limit = _storage->chainLimit();
    // Pages that end below the key go whole. With last keys 20, 40 and 60 and a key of 45, the
    // first two are collected and the third is trimmed.
    for (uint32_t steps = 0; page->lastItemID() < key; ++steps) {
        addPage(pages, page->pageNumber());
        if (page->next() == 0) {
            deleteTrack(pages);
            return true;
        }
        if (steps > limit) {
            throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLinkError);
        }
        // The number is passed by value, so it survives when the overwrite slot that page points
        // to is unloaded and loaded anew.
        page = loadPageToOverwrite(page->next());
    }
    removeItemsBefore(*page, key, scratch);
    OverwriteTransaction(_storage, pages, page, page != currentPage(), true).commit();
    _storage->updateTrackInfoFirst(pageType(), page->pageNumber(), page->checksum());
    return true;
}

// No bytes are moved; the header's first offset is advanced past the dropped items. With items of
// 20 bytes from offset 100, keys 3, 5 and 8 and a limit of 5, one item goes, the first offset
// becomes 120 and the first key 5.
void Track::removeItemsBefore(Page& page, uint64_t key, IRecordable& scratch) {
    uint32_t count = 0;
    uint32_t offset = page.firstItemOffset();
    uint64_t stopKey = 0;
    bool stopped = false;
    while (count < page.itemCount() && offset <= page.lastItemOffset() &&
           readElement(page, offset, scratch)) {
        if (scratch.key() >= key) {
            stopKey = scratch.key();
            stopped = true;
            break;
        }
        offset += page.itemSize();
        ++count;
    }
    // A page that loses nothing and already is the first one stays untouched. If it still has a
    // predecessor, the back link must be cleared even with no item dropped.
    if (count == 0 && page.previous() == 0) {
        return;
    }
    page.lock();
    page.setPrevious(0);
    page.setPreviousChecksum(Page::InvalidPageChecksum);
    if (count) {
        page.setItemCount(page.itemCount() - count);
        if (stopped) {
            page.setFirstItemID(stopKey);
            page.setFirstItemOffset(offset);
        }
    }
    page.unlock();
}

void Track::deleteTrack(FreePageList& pages) {
    Page* current = currentPage();
    if (current && _storage->freePageAllocator()->consumable(current->pageNumber())) {
        PageFlushTransaction(_storage, current).commit();
    }
    TrackDeletionTransaction(_storage, pages, pageType()).commit();
    _storage->removeTrackInfo(pageType());
    _pageA.unload();
    _pageB.unload();
    _overwritePage.unload();
    // The pointer goes to an empty slot and not to null, so the track can be written again.
    // currentPage() now returns null, which is how allocateNextPage notices that the track was
    // emptied meanwhile.
    _currentPage = &_pageA;
    _position.clear();
}

Page* Track::loadPageToOverwrite(uint32_t number) {
    FormatableBuffer<16> type;
    Page* current = currentPage();
    const bool isCurrent = current && current->pageNumber() == number;
    debugPrintln("Track::loadPageToOverwrite(): PAGE #%u %s %s", number, isCurrent ? "(CURRENT)" : "",
                 typeText(pageType(), type));
    // The current page is handed out itself instead of being loaded a second time, because changes
    // to two separate images of one page would overwrite each other.
    if (isCurrent) {
        if (_overwritePage.hasImage()) {
            _overwritePage.unload();
        }
        return current;
    }
    if (!_overwritePage.hasImage() || _overwritePage.pageNumber() != number) {
        _overwritePage.unload();
        loadForWriting(_overwritePage, number);
    }
    return &_overwritePage;
}

Page* Track::loadFirstPageToOverwrite() {
    TrackListItem item;
    // The first page comes from the storage's track info, which saves walking the chain back. Null
    // means that no track of this type is listed.
    if (!_storage->findTrackInfo(pageType(), item)) {
        return nullptr;
    }
    return loadPageToOverwrite(item.firstPage());
}
