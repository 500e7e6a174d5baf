/*
 * Cuts a track at a given item ID, from the front or from the back, and may delete it when nothing
 * is left. A cut walks the page chain from one end, collects the pages that go whole, then trims
 * the header of the page where the cut falls; the records are not rewritten. Freed pages, the new
 * track end and the trimmed page are queued in _logs and executed by finishPage, which also
 * unloads the page. Track deletion commits a transaction of its own. The walks are bounded by the
 * storage's chainLimit, so a looping chain cannot hold them.
 */
#include "vazava/util/TrackCorrector.h"

#include <cinttypes>

#include "basekit/DebugOutput.h"
#include "basekit/FormatableBuffer.h"
#include "vazava/FreePageList.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/MediaElement.h"
#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/pager/Page.h"
#include "vazava/transaction/FlushPageTransactionLog.h"
#include "vazava/transaction/TrackDeletionTransaction.h"
#include "vazava/transaction/UpdateTrackFirstTransactionLog.h"
#include "vazava/transaction/UpdateTrackLastTransactionLog.h"
#include "vazava/util/CorrectionLog.h"

using correction::format;
using correction::typeText;

namespace {
void addPage(FreePageList& pages, uint32_t number) { pages.addRange(number, number); }

bool isMediaKind(const PageType& type) { return type == PageType::Media || type == PageType::PreEvent; }
} // namespace

void TrackCorrector::log(const char* text) { correction::log(_storage, text); }

// The header has to lie inside the page, though the body may run past it. A size of 0 counts as
// unreadable, because the loops here advance by the size and would stay on the same offset.
bool TrackCorrector::readItem(Page& page, uint32_t offset, IRecordable& item) {
    if (offset < Page::IndexData ||
        static_cast<uint64_t>(offset) + item.headerSize() > static_cast<uint64_t>(page.buffer().size())) {
        return false;
    }
    item.deserializeAt(page.buffer(), static_cast<int32_t>(offset));
    return item.getSerializedSize() > 0;
}

// True when the page can go whole: it is empty or its last ID lies below the cut. For items 10 to
// 20, a cut at 21 gives true, and a cut at 20 gives false because item 20 stays.
bool TrackCorrector::hasTruncateDataBefore(Page& page, uint64_t before, uint32_t section) {
    if (page.isEmpty() || page.lastItemID() < before) {
        return true;
    }
    debugPrintln("hasTruncateDataBefore(%u,%u,%u,%" PRIu64 ",%" PRIu64 ")", page.pageNumber(), section,
                 page.linkTag(), before, page.lastItemID());
    return false;
}

// The limit itself is kept here: for items 10 to 20, a limit of 9 gives true, and a limit of 10
// leaves the page to be trimmed.
bool TrackCorrector::hasTruncateDataAfter(Page& page, uint64_t after, uint32_t section) {
    if (page.isEmpty() || page.firstItemID() > after) {
        return true;
    }
    debugPrintln("hasTruncateDataAfter(%u,%u,%u,%" PRIu64 ")", page.pageNumber(), section, page.linkTag(), after);
    return false;
}

// Drops the items with an ID below before, walking from the first page. The first page with
// something to keep becomes the new head and is trimmed. If the walk runs out of pages, a media
// track keeps its last page, while other tracks are deleted.
void TrackCorrector::truncateBefore(Page& page, const PageType& type, uint64_t before, IRecordable& item,
                                    uint32_t section) {
    if (_utility.isEmpty(type)) {
        return;
    }
    _utility.loadFirstPage(page, type, false);
    log((typeText(type) + format(" truncateBefore: firstPage [%u], (before:%" PRIu64 ",section:%u)",
                                 page.pageNumber(), before, section))
            .c_str());
    FreePageList pages;
    const uint32_t limit = _storage->chainLimit();
    for (uint32_t steps = 0;; ++steps) {
        if (!hasTruncateDataBefore(page, before, section)) {
            // Without dropped pages the track list still names the right head. The entries are
            // queued ahead of finishPage, which then journals the page along with them.
            if (pages.pageCount() != 0) {
                _logs.addFreePages(pages);
                _logs.add(new UpdateTrackFirstTransactionLog(_storage, page.type(), page.pageNumber(), page.checksum()));
            }
            removeItemsBefore(page, item, before, section);
            finishPage(page);
            return;
        }
        if (page.next() == 0) {
            break;
        }
        if (steps > limit) {
            throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLinkError);
        }
        const uint32_t left = page.pageNumber();
        addPage(pages, left);
        try {
            _utility.loadNextPage(page);
        } catch (const VazavaException& e) {
            // A media page whose back link is 0 may be the head from an earlier cut, since
            // removeItemsBefore clears that link. The failed load leaves this page in place, so
            // the walk can go on with it once acceptEarlierHead has compared it with its
            // predecessor. A page without an image, or with a back link to some other page, gives
            // a link error.
            CORRECTION_CHECK(isMediaKind(type), "type == PageType::Media || type == PageType::PreEvent");
            if (!page.hasImage() || page.previous() != 0) {
                throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLinkError);
            }
            log(format("%s First change to [%u]", typeText(type).c_str(), page.pageNumber()).c_str());
            FormatableBuffer<512> text;
            e.toString(text);
            log(text.getString());
            Page prevPage(_storage->superBlock(), _storage->pageCache());
            prevPage.loadReadOnly(left);
            acceptEarlierHead(page, prevPage, before);
            // The page the earlier cut released is not handed back a second time.
            if (_storage->freePageAllocator()->isFree(left)) {
                pages.remove(left);
            }
        }
    }
    log(("truncateBefore :" + typeText(type) + format(" [%u] page's next is null", page.pageNumber())).c_str());
    // The walk has to end on the page that the track list names as last; otherwise the pages
    // collected are not the whole track.
    Page tmpPage;
    _utility.loadLastPage(tmpPage, type, true);
    log(format("%u is TrackFLast", tmpPage.pageNumber()).c_str());
    CORRECTION_CHECK(tmpPage.pageNumber() == page.pageNumber(), "tmpPage.pageNumber() == page->pageNumber()");
    tmpPage.unload();
    if (type == PageType::Media) {
        // The media track keeps its last page as its only page, its back link cleared with the move.
        if (pages.pageCount() != 0) {
            _logs.addFreePages(pages);
            _logs.add(new UpdateTrackFirstTransactionLog(_storage, page.type(), page.pageNumber(), page.checksum()));
        }
        const uint32_t number = page.pageNumber(), checksum = page.checksum();
        const uint64_t lastID = page.lastItemID();
        _utility.unlinkPrevious(page);
        finishPage(page);
        log((format("intent to delete media page %u(%u) last_id=", number, checksum) + std::to_string(lastID) +
             " before=" + std::to_string(before))
                .c_str());
        return;
    }
    addPage(pages, page.pageNumber());
    page.unload();
    deleteTrack(type, pages);
}

// The back link is gone, so other evidence has to agree: both pages carry this storage's checksum,
// the old page points forward to this one, the IDs rise across the border, and the cut falls in
// the range the two cover. With pages 1 to 10 and 11 to 20, before may be 1 to 20.
void TrackCorrector::acceptEarlierHead(Page& page, Page& prevPage, uint64_t before) {
    SuperBlock* superBlock = _storage->superBlock();
    CORRECTION_CHECK(superBlock->checksum() == page.superChecksum(),
                     "_storage->superBlock()->checksum() == page->superChecksum()");
    CORRECTION_CHECK(superBlock->checksum() == prevPage.superChecksum(),
                     "_storage->superBlock()->checksum() == prevPage.superChecksum()");
    CORRECTION_CHECK(prevPage.next() == page.pageNumber(), "prevPage.next() == page->pageNumber()");
    CORRECTION_CHECK(prevPage.nextChecksum() == page.checksum(), "prevPage.nextChecksum() == page->checksum()");
    CORRECTION_CHECK(prevPage.lastItemID() < page.firstItemID(), "prevPage.lastItemID() < page->firstItemID()");
    CORRECTION_CHECK(prevPage.firstItemID() <= before, "prevPage.firstItemID() <= before");
    CORRECTION_CHECK(before <= page.lastItemID(), "before <= page->lastItemID()");
}

// Records differ in size, so the offset is found by reading from the first item on. A result of 0
// means no item at or above the cut was reached, which includes stopping at an unreadable record.
uint32_t TrackCorrector::firstItemOffsetAfterTruncate(Page& page, IRecordable& item, uint64_t before) {
    uint32_t offset = page.firstItemOffset();
    for (uint32_t i = 0; i < page.itemCount() && offset <= page.lastItemOffset(); ++i) {
        if (!readItem(page, offset, item)) {
            break;
        }
        if (item.key() >= before) {
            return offset;
        }
        offset += static_cast<uint32_t>(item.getSerializedSize());
    }
    return 0;
}

// Trims by moving the first ID and offset forward; the dropped records stay in the page as bytes
// outside its range. Items 10, 12 and 15 with a cut at 11 give a first ID of 12 and a count of 2.
void TrackCorrector::removeItemsBefore(Page& page, IRecordable& item, uint64_t before, uint32_t section) {
    (void)section;
    CORRECTION_CHECK(page.lastItemID() >= before, "page->lastItemID() >= before");
    if (page.isEmpty()) {
        CORRECTION_CHECK(page.previous() == 0, "page->previous() == 0");
        CORRECTION_CHECK(page.previousChecksum() == Page::InvalidPageChecksum,
                         "page->previousChecksum() == Page::InvalidPageChecksum");
        return;
    }
    const uint32_t number = page.pageNumber();
    log((typeText(page.type()) + format(" [%u] page, removeItemsBefore [%" PRIu64 "]", number, before)).c_str());
    log(format("[%u] page : [%u] items [%" PRIu64 " ~ %" PRIu64 "]", number, page.itemCount(), page.firstItemID(),
               page.lastItemID())
            .c_str());
    log(format("[%u] page : offset [%u ~ %u]", number, page.firstItemOffset(), page.lastItemOffset()).c_str());
    log(format("set [%u] page's previousAsNull", number).c_str());
    _utility.unlinkPrevious(page);
    if (page.firstItemID() >= before) {
        return;
    }
    const uint32_t newFirst = firstItemOffsetAfterTruncate(page, item, before);
    if (newFirst == 0) {
        CORRECTION_CHECK(false, "false || !\"After Truncate Page has a Data\"");
        return;
    }
    readItem(page, newFirst, item);
    log(format("#[%u]:First ID [%" PRIu64 " -> %" PRIu64 "]", number, page.firstItemID(), item.key()).c_str());
    log(format("#[%u]:First OFFSET [%u -> %u]", number, page.firstItemOffset(), newFirst).c_str());
    page.setFirstItemID(item.key());
    page.setFirstItemOffset(newFirst);
    // The mask joins the flags of all items, and one item's share cannot be taken out of it, so it
    // is built anew from those that stay.
    uint32_t count = 0, mask = 0;
    for (uint32_t offset = newFirst; offset <= page.lastItemOffset() && count < page.itemCount(); ++count) {
        if (!readItem(page, offset, item)) {
            break;
        }
        CORRECTION_CHECK(item.key() >= before, "item->mediaID() >= before");
        if (item.hasMask()) {
            mask |= item.mask().getFlags();
        }
        offset += static_cast<uint32_t>(item.getSerializedSize());
    }
    log(format("#[%u]:Item Count [%u -> %u]", number, page.itemCount(), count).c_str());
    page.setItemCount(count);
    page.setElementMask(mask);
}

// Drops the items with an ID above after, walking back from the last page. Reaching the first page
// with nothing to keep deletes the track, media tracks included.
void TrackCorrector::truncateAfter(Page& page, const PageType& type, uint64_t after, IRecordable& item,
                                   uint32_t section) {
    if (_utility.isEmpty(type)) {
        return;
    }
    _utility.loadLastPage(page, type, false);
    log((typeText(type) + format(" truncateAfter: lastPage [%u], (after:%" PRIu64 ",section:%u)", page.pageNumber(),
                                 after, section))
            .c_str());
    FreePageList pages;
    const uint32_t limit = _storage->chainLimit();
    for (uint32_t steps = 0; hasTruncateDataAfter(page, after, section); ++steps) {
        if (page.previous() == 0) {
            log(("truncateAfter :" + typeText(type) + format(" [%u] page's prev is null", page.pageNumber())).c_str());
            Page tmpPage;
            _utility.loadFirstPage(tmpPage, type, true);
            log(format("%u is TrackFirst", tmpPage.pageNumber()).c_str());
            CORRECTION_CHECK(tmpPage.pageNumber() == page.pageNumber(), "tmpPage.pageNumber() == page->pageNumber()");
            tmpPage.unload();
            addPage(pages, page.pageNumber());
            page.unload();
            deleteTrack(type, pages);
            return;
        }
        if (steps > limit) {
            throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLinkError);
        }
        const uint32_t current = page.pageNumber();
        _utility.loadPreviousPage(page);
        // If page 7 ends in a frame that runs into page 8, page 8 has to stay even when its own
        // items all lie above the limit; only the pages after it are freed. The walk has already
        // stepped back to page 7, so it returns to page 8 for the trimming.
        if (page.lastItemID() <= after && isOverflowed(page, item)) {
            // The page after it holds the rest of its last item and stays.
            _utility.loadNextPage(page);
            CORRECTION_CHECK(page.isEmpty() || page.firstItemID() > after,
                             "page->isEmpty() || page->firstItemID() > after");
            break;
        }
        addPage(pages, current);
    }
    if (pages.pageCount() != 0) {
        _logs.addFreePages(pages);
        _logs.add(new UpdateTrackLastTransactionLog(_storage, page.type(), page.pageNumber(), page.checksum()));
    }
    removeItemsAfter(page, item, after, section);
    finishPage(page);
}

void TrackCorrector::removeItemsAfter(Page& page, IRecordable& item, uint64_t after, uint32_t section) {
    (void)section;
    // A first item above the limit is allowed when it starts behind Page::IndexData, as on a page
    // that begins with the tail of an earlier frame. Such a page ends up with no items.
    CORRECTION_CHECK(page.firstItemID() <= after || page.firstItemOffset() > Page::IndexData,
                     "page->firstItemID() <= after || page->firstItemOffset() > Page::IndexData");
    const uint32_t number = page.pageNumber();
    if (page.isEmpty()) {
        CORRECTION_CHECK(page.next() == 0, "page->next() == 0");
        CORRECTION_CHECK(page.nextChecksum() == Page::InvalidPageChecksum,
                         "page->nextChecksum() == Page::InvalidPageChecksum");
        return;
    }
    log(format("removeItemsAfter : [%u]'s next change [%u->0],[%u->0]", number, page.next(), page.nextChecksum())
            .c_str());
    _utility.unlinkNext(page);
    if (page.lastItemID() <= after) {
        log(format("removeItemsAfter :[%u] page no need to remove items", number).c_str());
        return;
    }
    log((typeText(page.type()) + format(" [%u] page, removeItemsAfter [%" PRIu64 "]", number, after)).c_str());
    log(format("[%u] page : [%u] items, ID [%" PRIu64 " ~ %" PRIu64 "]", number, page.itemCount(),
               page.firstItemID(), page.lastItemID())
            .c_str());
    log(format("[%u] page : offset [%u ~ %u]", number, page.firstItemOffset(), page.lastItemOffset()).c_str());
    // These starting values go into the header if no item survives. Otherwise the loop moves them
    // on: items 10, 12 and 15 with a limit of 12 give a count of 2 and a last ID of 12.
    uint32_t count = 0, mask = 0, lastOffset = Page::IndexData;
    uint64_t lastKey = 0;
    uint32_t offset = page.firstItemOffset();
    while (count < page.itemCount() && offset <= page.lastItemOffset() && readItem(page, offset, item) &&
           item.key() <= after) {
        if (item.hasMask()) {
            mask |= item.mask().getFlags();
        }
        lastKey = item.key();
        lastOffset = offset;
        ++count;
        offset += static_cast<uint32_t>(item.getSerializedSize());
    }
    if (count > 0) {
        readItem(page, lastOffset, item);
        CORRECTION_CHECK(item.key() <= after, "item->mediaID() <= after");
    }
    log(format("#[%u]:Item Count [%u -> %u]", number, page.itemCount(), count).c_str());
    log(format("#[%u]:Last ID [%" PRIu64 " -> %" PRIu64 "]", number, page.lastItemID(), lastKey).c_str());
    log(format("#[%u]:Last OFFSET [%u -> %u]", number, page.lastItemOffset(), lastOffset).c_str());
    page.setItemCount(count);
    page.setElementMask(mask);
    page.setLastItemID(lastKey);
    page.setLastItemOffset(lastOffset);
}

// Compares the end of the last item with the page size. In a 4096-byte page, 200 bytes at offset
// 4000 end at 4200 and overflow, while 96 bytes end exactly at 4096 and do not. An unreadable item
// counts as not overflowed.
bool TrackCorrector::isOverflowed(Page& page, IRecordable& item) {
    if (page.isEmpty() || !readItem(page, page.lastItemOffset(), item)) {
        return false;
    }
    const bool overflowed = static_cast<uint64_t>(page.lastItemOffset()) + item.getSerializedSize() >
                            static_cast<uint64_t>(page.buffer().size());
    if (overflowed) {
        log((typeText(page.type()) + format(" %u page is Overflowed", page.pageNumber())).c_str());
    }
    return overflowed;
}

// Makes a media page the end of its track. The forward link is cleared whether or not a frame is
// cut, so a frame running past the page would lose its tail and is removed whole.
void TrackCorrector::truncateLastOverflowedFrame(Page& page, MediaElement& element) {
    const PageType type = page.type();
    if (!isMediaKind(type)) {
        log((typeText(type) + " is not overflow-able Page").c_str());
        return;
    }
    if (isOverflowed(page, element)) {
        // That frame is all the track has, so the track goes. deleteTrack unloads the page, hence
        // the return before the header is saved.
        if (page.itemCount() == 1 && page.previous() == 0) {
            log((typeText(type) + " truncateLastOverflowedFrame deleteTrack").c_str());
            deleteTrack(page);
            return;
        }
        const uint64_t old = page.lastItemID();
        MediaElement scratch;
        // With rising IDs, a limit one below the last drops just the last item: for a last ID of
        // 15 it is 14. The separate scratch leaves the cut frame in element.
        removeItemsAfter(page, scratch, old - 1, page.linkTag());
        log((typeText(type) + " truncateLastOverflowedFrame " + std::to_string(old) + ", result last " +
             std::to_string(page.lastItemID()))
                .c_str());
    } else {
        log(format("truncateLastOverflowedFrame : [%u]'s next change [%u->0],[%u->0]", page.pageNumber(), page.next(),
                   page.nextChecksum())
                .c_str());
        _utility.unlinkNext(page);
    }
    page.saveHeaderOnly();
    CORRECTION_CHECK(page.next() == 0, "page->next() == 0");
    CORRECTION_CHECK(page.nextChecksum() == Page::InvalidPageChecksum,
                     "page->nextChecksum() == Page::InvalidPageChecksum");
}

// With entries queued, the page joins them, so that free pages, track end and page header are
// carried out in one run; otherwise a changed header is saved at once. The flush entry is given a
// pointer to the page, so execute() has to come before unload().
void TrackCorrector::finishPage(Page& page) {
    if (page.isDirty()) {
        if (_logs.size() != 0) {
            _logs.add(new FlushPageTransactionLog(_storage, &page, true, false));
        } else {
            page.saveHeaderOnly();
        }
    }
    _logs.execute();
    page.unload();
}

// Gathers the pages by walking the chain from the head. If the first page does not match the track
// list, nothing is deleted. A walk that breaks off still deletes the track, freeing the pages
// found so far.
void TrackCorrector::deleteTrack(const PageType& type) {
    Page page(_storage->superBlock(), _storage->pageCache());
    if (!_utility.readFirstPage(page, type)) {
        return;
    }
    FreePageList pages;
    addPage(pages, page.pageNumber());
    const uint32_t limit = _storage->chainLimit();
    try {
        for (uint32_t steps = 0; page.next() != 0 && steps <= limit; ++steps) {
            _utility.loadNextPage(page);
            // A page seen before means the chain loops, and going on would only repeat pages
            // already listed.
            if (pages.contains(page.pageNumber())) {
                break;
            }
            addPage(pages, page.pageNumber());
        }
    } catch (const VazavaException& e) {
        // Pages behind a broken link are not this track's.
        debugPrintExceptionln(e);
    }
    page.unload();
    pages.compact();
    deleteTrack(type, pages);
}

void TrackCorrector::deleteTrack(const PageType& type, const FreePageList& pages) {
    log(("delete track: " + typeText(type)).c_str());
    TrackDeletionTransaction(_storage, pages, type).commit();
}

// Frees just this page, so it has to be the track's only one. The type is copied before the page
// is unloaded.
void TrackCorrector::deleteTrack(Page& page) {
    FreePageList pages;
    addPage(pages, page.pageNumber());
    const PageType type = page.type();
    page.unload();
    deleteTrack(type, pages);
}
