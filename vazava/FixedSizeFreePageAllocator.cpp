/*
 * Keeps two copies of the free pages in step: runs in memory and the same runs on a stored page.
 * allocate pops from memory alone, take later strikes the page from the stored copy, and freeRange
 * enters a run in both. init or create has to come first, as take and freeRange throw without a
 * loaded list page. compact touches only the memory list.
 */
#include "vazava/FixedSizeFreePageAllocator.h"

#include "basekit/FormatableBuffer.h"
#include "vazava/Storage.h"
#include "vazava/VazavaException.h"
#include "vazava/util/StorageUtility.h"

void FixedSizeFreePageAllocator::bind(Storage* storage) {
    _page.setContext(storage->superBlock());
    _page.setCache(storage->pageCache());
}

void FixedSizeFreePageAllocator::init(Storage* storage) {
    bind(storage);
    TrackListItem item;
    const bool listed = storage->superBlock()->findTrack(PageType::FreePageList, item);
    const uint32_t start = listed ? item.firstPage() : storage->superBlock()->freePageNumber();
    if (!storage->isReadOnly() && start != 0) {
        // A storage older than its free-list track names the page in the super block only.
        if (listed) {
            StorageUtility(storage).loadLastPage(_page, PageType::FreePageList, false);
        } else if (storage->superBlock()->isValidPage(start)) {
            _page.load(start);
        }
        if (!_page.hasImage() || !(_page.type() == PageType::FreePageList) || !_page.hasSaneRing() ||
            _page.itemSize() != FreePageListPage::ItemSize) {
            // The message is built before the unload because it reports the page's number.
            FormatableBuffer<512> line("%s %s:%d", "FixedSizeFreePageAllocator::init", storage->path().c_str(),
                                       _page.pageNumber());
            _page.unload();
            storage->logError(line.getString(), false);
            throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLoadError);
        }
        _list.loadFromPage(_page);
        // Runs that meet are joined before sorting, since joining changes the lengths that sort
        // orders by. Saving afterwards makes the stored list match memory.
        _list.compact();
        _list.sort();
        _list.saveToPage(_page);
    }
    const uint32_t runs = static_cast<uint32_t>(_list.items().size());
    // The threshold starts above the present run count, so compact waits for new fragments: 14
    // runs give 15, 3 runs give 10.
    _threshold = runs >= InitialThreshold ? runs + 1 : InitialThreshold;
}

void FixedSizeFreePageAllocator::clear() {
    _page.unload();
    _list.reset();
}

void FixedSizeFreePageAllocator::flush() {
    if (_page.hasImage()) {
        _page.saveDirty();
    }
}

void FixedSizeFreePageAllocator::create(Storage* storage) {
    bind(storage);
    _page.create(storage->superBlock(), storage->pageCache());
    _list.reset();
    // reset keeps the old bound, so the new one must be set before addRange checks against it.
    _list.setBound(storage->superBlock()->pageCount());
    // Page 1 holds the list itself, so a storage of 100 pages starts with the single run 2 to 100.
    _list.addRange(2, storage->superBlock()->pageCount());
    _list.saveToPage(_page);
    storage->superBlock()->addTrack(PageType::FreePageList, 0xFFFFFFFFu, 1, _page.checksum());
    _threshold = InitialThreshold;
}

void FixedSizeFreePageAllocator::requireListPage() {
    // A journal that frees or takes pages of a storage without a loaded list cannot be replayed.
    if (!_page.hasImage()) {
        throw VazavaException(EXCEPTION_SITE(VazavaException), VazavaException::PageLoadError);
    }
}

bool FixedSizeFreePageAllocator::take(uint32_t page) {
    requireListPage();
    _page.remove(page);
    // A page that came from allocate has already left the memory list, so false is the usual
    // answer for it, not a failure.
    if (!_list.contains(page)) {
        return false;
    }
    _list.remove(page);
    return true;
}

void FixedSizeFreePageAllocator::freeRange(uint32_t first, uint32_t last) {
    // A run the list refuses (page 0, reversed, beyond the storage, already free) must not reach the
    // stored list either.
    if (_list.isInvalidRange(first, last)) {
        return;
    }
    // Checked before either copy changes, so a throw leaves both as they were.
    requireListPage();
    _list.addRange(first, last);
    _page.pushRange(first, last, FreePageListPage::MergeBefore | FreePageListPage::MergeAfter);
}

void FixedSizeFreePageAllocator::free(uint32_t page) {
    if (!isFree(page)) {
        freeRange(page, page);
    }
}

void FixedSizeFreePageAllocator::compact() {
    _list.sort();
    if (_list.items().size() <= _threshold) {
        return;
    }
    const uint32_t oldThreshold = _threshold;
    if (_list.compact()) {
        if (_list.items().size() < _threshold) {
            // Merging paid off, so the next attempt comes sooner: 40 drops to 20, and anything
            // below 20 returns to 10.
            _threshold = oldThreshold < 20 ? InitialThreshold : oldThreshold / 2;
        }
    } else {
        // Nothing met, so the scan is put off until the list has grown: 10 becomes 20.
        _threshold = oldThreshold * 2;
    }
}
