/*
 * Holds pre-event frames in pages that stay outside the committed track until commitBefore takes
 * them in. Each pending page has an entry with its key range, neighbours and state: closed when
 * writing is done with it, kept when a frame in it must survive, settled when its last frame has
 * been decided. Frames go through write, then keepPage or releasePage; a closed page with nothing
 * kept is dropped and its number reused. overwrite frees committed pages from the oldest end.
 * Entries and page headers carry the same links, so both must change together.
 */
#include "vazava/PreEventTrack.h"

#include "vazava/transaction/ITransactionHandler.h"

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "vazava/FreePageList.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/Storage.h"
#include "vazava/transaction/ExtractFreePageTransactionLog.h"
#include "vazava/transaction/FlushPageTransactionLog.h"
#include "vazava/transaction/OverwriteTransaction.h"
#include "vazava/transaction/TrackDeletionTransaction.h"
#include "vazava/transaction/TransactionLogList.h"
#include "vazava/transaction/UpdateTrackFirstTransactionLog.h"
#include "vazava/transaction/UpdateTrackLastTransactionLog.h"
#include "vazava/util/StorageUtility.h"

// The track counts as empty until the superblock lists it, even while frames wait in pending
// pages.
bool PreEventTrack::isEmpty() { return Track::isEmpty() || !_storage->superBlock()->hasTrack(PageType::PreEvent); }

uint32_t PreEventTrack::newPageNumber() {
    // Numbers of dropped pages are used up first, oldest first, before the storage is asked for
    // another.
    if (!_recycledPages.empty()) {
        const uint32_t number = _recycledPages.front();
        _recycledPages.pop_front();
        return number;
    }
    return _storage->allocatePage(PageType::PreEvent);
}

void PreEventTrack::init(Storage* storage, bool write, uint32_t lastPage) {
    Track::init(storage, write, lastPage);
    _recycledPages.clear();
    _pageEntries.clear();
    Page* page = currentPage();
    // Without a last page there is nothing to take over, and the entries start out empty.
    if (lastPage == 0 || !page) {
        return;
    }
    PreEventPageEntry entry;
    if (!page->isEmpty()) {
        entry.firstKey = page->firstItemID();
        entry.lastKey = page->lastItemID();
        // Frames found on disk at start count as kept, so commitBefore does not pass over their
        // page.
        entry.kept = true;
        MediaElement last;
        if (readElement(*page, page->lastItemOffset(), last)) {
            const uint64_t end = uint64_t{page->lastItemOffset()} + last.headerSize() + last.payloadSize();
            if (end <= static_cast<uint64_t>(page->buffer().size())) {
                page->buffer().setPosition(static_cast<int32_t>(end));
            }
        }
    } else {
        entry.kept = page->previous() != 0;
        page->buffer().setPosition(static_cast<int32_t>(page->firstItemOffset()));
    }
    entry.checksum = page->checksum();
    entry.previousPage = page->previous();
    entry.previousChecksum = page->previousChecksum();
    // If no further record header fits, no later frame will end this page, so it is settled at
    // once.
    entry.settled = entry.closed = page->freeSpace() < MediaElement::RecordSize;
    _pageEntries[page->pageNumber()] = entry;
}

bool PreEventTrack::close(bool flush) {
    (void)flush;
    // The caller's flag has no effect: the base class is told to flush in each case.
    const bool closed = Track::close(true);
    _recycledPages.clear();
    _pageEntries.clear();
    return closed;
}

Page* PreEventTrack::allocateNextPage(IPageInitializer* initializer) {
    // Both values are taken before the base class moves on, because currentPage() is a different
    // page afterwards.
    const uint32_t previous = currentPage() ? currentPage()->pageNumber() : 0;
    // The frame that spills is already counted in the page it begins on.
    const uint64_t spilling = currentPage() ? currentPage()->lastItemID() : 0;
    Page* created = Track::allocateNextPage(initializer);
    PreEventPageEntry* before = nullptr;
    auto found = _pageEntries.find(previous);
    if (previous != 0 && found != _pageEntries.end()) {
        before = &found->second;
        if (initializer) {
            before->lastKey = spilling;
        }
        before->nextPage = created->pageNumber();
        before->nextChecksum = created->checksum();
        before->closed = true;
        // An initializer means that a frame's payload runs over into the new page, so the two
        // pages must later be kept together.
        before->continues = initializer != nullptr;
    }
    PreEventPageEntry entry;
    // The carried-over frame opens the new page's key range. If the frame with key 500 spills from
    // page 7 to page 8, page 8 starts at 500, and a commit up to 500 takes in both halves.
    entry.firstKey = before && before->continues ? before->lastKey : 0;
    entry.checksum = created->checksum();
    entry.previousPage = created->previous();
    entry.previousChecksum = created->previousChecksum();
    _pageEntries[created->pageNumber()] = entry;
    return created;
}

PagePosition PreEventTrack::write(const IRecordable& element) {
    const PagePosition position = Track::write(element);
    auto found = _pageEntries.find(position.number());
    if (found != _pageEntries.end()) {
        PreEventPageEntry& entry = found->second;
        // A first key of 0 marks a page without frames. A page that began with a carried-over
        // payload already has its key, which stays.
        if (entry.firstKey == 0) {
            entry.firstKey = element.key();
        }
        entry.lastKey = element.key();
        Page* page = currentPage();
        // If writing this frame moved on to another page, the state set by allocateNextPage
        // stands.
        if (page && page->pageNumber() == position.number()) {
            entry.closed = page->freeSpace() < MediaElement::RecordSize;
        }
    }
    return position;
}

void PreEventTrack::keepPage(const IRecordable& element, const PagePosition& position) {
    auto found = _pageEntries.find(position.number());
    if (found == _pageEntries.end()) {
        return;
    }
    PreEventPageEntry& entry = found->second;
    entry.kept = true;
    // Only the last frame of a closed page settles it; earlier ones just mark it as kept. If that
    // last frame runs over, the next page holds its tail and must be kept too, or the payload
    // would be cut short.
    if (entry.closed && entry.lastKey == element.key()) {
        if (entry.continues) {
            auto next = _pageEntries.find(entry.nextPage);
            if (next != _pageEntries.end()) {
                next->second.kept = true;
            }
        }
        entry.settled = true;
    }
}

void PreEventTrack::releasePage(const IRecordable& element, const PagePosition& position) {
    auto found = _pageEntries.find(position.number());
    if (found == _pageEntries.end()) {
        return;
    }
    PreEventPageEntry& entry = found->second;
    // The page's fate waits for its last frame, as an earlier or later one may still need it. By
    // then kept tells whether some frame survives.
    if (!entry.closed || entry.lastKey != element.key()) {
        return;
    }
    if (entry.kept) {
        entry.settled = true;
    } else {
        dropPage(position.number(), entry);
    }
}

// Changes one side of a page's links. The page being written changes in memory only, while another
// page is loaded, gets its header saved and is unloaded again. The entry is updated with it,
// because commitBefore and dropPage follow the entries and not the headers.
void PreEventTrack::relink(uint32_t number, bool backward, uint32_t page, uint32_t checksum) {
    Page* current = currentPage();
    Page* target = current && current->pageNumber() == number ? current : nullptr;
    Page& other = overwritePage();
    if (!target) {
        other.load(number);
        target = &other;
    }
    target->lock();
    if (backward) {
        target->setPrevious(page);
        target->setPreviousChecksum(checksum);
    } else {
        target->setNext(page);
        target->setNextChecksum(checksum);
    }
    target->unlock();
    if (target == &other) {
        other.saveHeaderOnly();
        other.unload();
    }
    auto found = _pageEntries.find(number);
    if (found != _pageEntries.end()) {
        if (backward) {
            found->second.previousPage = page;
            found->second.previousChecksum = checksum;
        } else {
            found->second.nextPage = page;
            found->second.nextChecksum = checksum;
        }
    }
}

void PreEventTrack::dropPage(uint32_t number, PreEventPageEntry& entry) {
    Page* current = currentPage();
    if (current && current->pageNumber() == number) {
        debugPrintln("DROP [CURRENT] PRE-EVENT PAGE %u", number);
        // The page being written is not unlinked but emptied in place. Its first key of 0 lets the
        // next write start a new key range.
        entry.firstKey = entry.lastKey = 0;
        entry.closed = false;
        entry.settled = false;
        current->lock();
        current->resetHeader();
        current->unlock();
        return;
    }
    debugPrintln("DROP PRE-EVENT PAGE %u", number);
    _recycledPages.push_back(number);
    const PreEventPageEntry dropped = entry;
    // Closes the gap on both sides. In a chain 5, 6, 7, dropping 6 gives page 7 the previous page
    // 5 with its checksum, and page 5 the next page 7 with its checksum.
    if (dropped.nextPage != 0) {
        relink(dropped.nextPage, true, dropped.previousPage, dropped.previousChecksum);
    }
    if (dropped.previousPage != 0) {
        relink(dropped.previousPage, false, dropped.nextPage, dropped.nextChecksum);
    }
    _pageEntries.erase(number);
}

void PreEventTrack::commitBefore(uint64_t key) {
    Page* current = currentPage();
    if (!current) {
        return;
    }
    TransactionLogList logs(_storage);
    uint32_t newest = 0;
    uint32_t newestStamp = 0;
    uint32_t oldest = 0;
    uint32_t oldestStamp = 0;
    uint32_t extracted = 0;
    IFreePageAllocator* allocator = _storage->freePageAllocator();
    uint32_t number = current->pageNumber();
    const size_t entries = _pageEntries.size();
    // Walks from the newest page to older ones, and the number of entries bounds the steps. With
    // kept pages 3, 4 and 5 starting at keys 100, 200 and 300, a key of 250 passes over page 5 and
    // makes 4 the newest and 3 the oldest.
    for (size_t steps = 0; steps < entries; ++steps) {
        auto found = _pageEntries.find(number);
        if (found == _pageEntries.end()) {
            break;
        }
        // This copy is needed after the erase below, where the previous page's number is still
        // read from it.
        const PreEventPageEntry entry = found->second;
        if (entry.kept && entry.firstKey <= key) {
            if (newest == 0) {
                newest = number;
                newestStamp = entry.checksum;
            }
            oldest = number;
            oldestStamp = entry.checksum;
            // A page that an earlier commit has already taken from the allocator is not extracted
            // again, though it can still be the newest or oldest.
            if (allocator && allocator->consumable(number)) {
                // Oldest page first in the committed list.
                logs.addFront(new ExtractFreePageTransactionLog(_storage, number));
                ++extracted;
            }
        }
        // A settled page leaves the map once it is committed, not before.
        if (entry.settled && (!entry.kept || entry.firstKey <= key)) {
            _pageEntries.erase(found);
        }
        number = entry.previousPage;
    }
    // No page is new to the track, so the track list needs no change.
    if (extracted == 0) {
        return;
    }
    const bool firstCommit = !_storage->superBlock()->hasTrack(PageType::PreEvent);
    logs.add(new UpdateTrackLastTransactionLog(_storage, PageType::PreEvent, newest, newestStamp));
    // Later commits only move the track's last page; its first page then changes through
    // overwrite.
    if (firstCommit) {
        logs.add(new UpdateTrackFirstTransactionLog(_storage, PageType::PreEvent, oldest, oldestStamp));
    }
    if (newest == current->pageNumber()) {
        // Without a journal the page is on the disk before the track list names it.
        auto* flush = new FlushPageTransactionLog(_storage, current, false, false);
        if (_storage->transactionHandler()->journals()) {
            logs.add(flush);
        } else {
            logs.addFront(flush);
        }
    }
    logs.execute();
    // The track info follows only after the logs have run, so it does not name pages whose commit
    // threw.
    _storage->updateTrackInfoLast(PageType::PreEvent, newest, newestStamp);
    if (firstCommit) {
        _storage->updateTrackInfoFirst(PageType::PreEvent, oldest, oldestStamp);
    }
}

void PreEventTrack::overwrite(uint64_t before) {
    TrackListItem committed;
    if (isEmpty() || !_storage->superBlock()->findTrack(PageType::PreEvent, committed)) {
        return;
    }
    Page page(_storage->superBlock(), _storage->pageCache());
    StorageUtility utility(_storage);
    if (!utility.readFirstPage(page, PageType::PreEvent)) {
        return;
    }
    // The committed pages in front of the first one still being written or settled go; that one stays.
    FreePageList freed;
    const uint32_t limit = _storage->chainLimit();
    // Stops at a page that still has an entry or that reaches the key. If committed pages 3, 4 and
    // 5 end at 100, 200 and 300, a key of 250 frees 3 and 4 and leaves 5 as the first.
    for (uint32_t crossed = 0; !_pageEntries.count(page.pageNumber()) && page.lastItemID() < before; ++crossed) {
        freed.addRange(page.pageNumber(), page.pageNumber());
        // Even the last committed page is old, so the track is deleted as a whole instead of
        // getting a new first page.
        if (page.pageNumber() == committed.lastPage()) {
            deleteCommitted(freed, page.pageNumber());
            return;
        }
        // A chain that ends before its listed last page, or is too long, is left alone. The same
        // holds for a page that fails to load: the gathered numbers are dropped and nothing is
        // freed.
        if (page.next() == 0 || crossed >= limit) {
            return;
        }
        try {
            utility.loadNextPage(page);
        } catch (const Exception& e) {
            debugPrintExceptionln(e);
            return;
        }
    }
    if (freed.pageCount() == 0) {
        return;
    }
    Page* first = loadPageToOverwrite(page.pageNumber());
    if (!first) {
        return;
    }
    first->lock();
    utility.unlinkPrevious(*first);
    first->unlock();
    // Only commits write pre-event pages: the page being written goes to the disk whole, with its items.
    OverwriteTransaction(_storage, freed, first, true, first != currentPage()).commit();
    _storage->updateTrackInfoFirst(PageType::PreEvent, first->pageNumber(), first->checksum());
    // The entry would otherwise still name a freed page, and dropPage would load that page and
    // write a link into it.
    forgetPrevious(first->pageNumber());
}

void PreEventTrack::deleteCommitted(const FreePageList& freed, uint32_t last) {
    TrackDeletionTransaction(_storage, freed, PageType::PreEvent).commit();
    _storage->removeTrackInfo(PageType::PreEvent);
    // The pages still pending begin the track anew when they are committed.
    for (auto& [number, entry] : _pageEntries) {
        // One pending page followed the deleted last page. Clearing its link ends the backward
        // walk of the next commit there.
        if (entry.previousPage == last) {
            relink(number, true, 0, Page::InvalidPageChecksum);
            break;
        }
    }
}

void PreEventTrack::forgetPrevious(uint32_t number) {
    auto found = _pageEntries.find(number);
    if (found != _pageEntries.end()) {
        found->second.previousPage = 0;
        found->second.previousChecksum = Page::InvalidPageChecksum;
    }
}
