/*
 * Maps keys to pages through a list of entries in chain order, each with the page's first and last
 * key and its checksum at the time of indexing. build fills the list from the chain, while
 * extendLast, cutAfter and trimBefore adjust it at its ends. A lookup picks an entry under the
 * mutex, then loads the page outside it and checks it against the entry before searching for the
 * element.
 */
#include "vazava/PageTimeIndex.h"

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "vazava/IRecordable.h"
#include "vazava/Storage.h"
#include "vazava/util/PageItemFinder.h"
#include "vazava/util/StorageUtility.h"

void PageTimeIndex::resetFrom(const PageType& type) {
    MutexLock lock(_mutex);
    _type = type;
    _entries.clear();
}

void PageTimeIndex::clear() {
    MutexLock lock(_mutex);
    _entries.clear();
}

size_t PageTimeIndex::size() {
    MutexLock lock(_mutex);
    return _entries.size();
}

void PageTimeIndex::extendLast(Page& page) {
    MutexLock lock(_mutex);
    if (!_entries.empty() && _entries.back().page == page.pageNumber()) {
        // A page that is still growing keeps its entry, and its last key only moves forward.
        if (page.lastItemID() > _entries.back().lastKey) {
            _entries.back().lastKey = page.lastItemID();
        }
        return;
    }
    _entries.push_back(Entry{page.pageNumber(), page.checksum(), page.firstItemID(), page.lastItemID()});
}

void PageTimeIndex::cutAfter(Page& page) {
    MutexLock lock(_mutex);
    // If the page is not indexed, this empties the whole list.
    while (!_entries.empty() && _entries.back().page != page.pageNumber()) {
        _entries.pop_back();
    }
    if (!_entries.empty()) {
        _entries.back().firstKey = page.firstItemID();
        _entries.back().lastKey = page.lastItemID();
    }
}

void PageTimeIndex::trimBefore(Page& page) {
    MutexLock lock(_mutex);
    const uint64_t first = page.firstItemID();
    // With entries 10–20 and 30–40 and a page starting at 35, the first entry goes and the second
    // becomes 35–40.
    while (!_entries.empty() && _entries.front().firstKey < first) {
        if (_entries.front().lastKey >= first) {
            _entries.front().firstKey = first;
            return;
        }
        _entries.pop_front();
    }
}

bool PageTimeIndex::findBackward(uint64_t key, Entry& out) {
    MutexLock lock(_mutex);
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
        // Keys may fall between pages. With entries 10–20 and 30–40, key 25 gives 10–20 here and
        // 30–40 in findForward.
        if (it->firstKey <= key) {
            out = *it;
            return true;
        }
    }
    return false;
}

bool PageTimeIndex::findForward(uint64_t key, Entry& out) {
    MutexLock lock(_mutex);
    for (const Entry& entry : _entries) {
        if (entry.lastKey >= key) {
            out = entry;
            return true;
        }
    }
    return false;
}

void PageTimeIndex::build(Storage* storage, const PageType& type) {
    resetFrom(type);
    if (!storage->hasTrack(type)) {
        return;
    }
    Page page;
    page.setContext(storage->superBlock());
    page.setCache(storage->pageCache());
    StorageUtility utility(storage);
    try {
        utility.loadFirstPage(page, type);
    } catch (const Exception&) {
        return;
    }
    extendLast(page);
    const uint32_t limit = storage->chainLimit();
    try {
        // The limit ends the loop on links that form a circle. If a page cannot be loaded, the
        // entries gathered so far stay usable.
        for (uint32_t crossed = 0; page.next() != 0 && crossed < limit; ++crossed) {
            utility.loadNextPage(page);
            extendLast(page);
        }
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
    }
}

bool PageTimeIndex::loadEntryPage(Page& scratch, const Entry& entry) {
    // Repeated lookups in the same page reuse the image in scratch. The check below still runs, so
    // an image with another checksum or type is refused.
    if (!scratch.hasImage() || scratch.pageNumber() != entry.page) {
        try {
            scratch.loadReadOnly(entry.page);
        } catch (const Exception&) {
            return false;
        }
    }
    return scratch.checksum() == entry.stamp && scratch.type() == _type && scratch.hasSaneLayout();
}

PagePosition PageTimeIndex::findPositionBeforeOrEqual(Page& scratch, uint64_t key, IRecordable& out) {
    Entry entry;
    uint32_t offset = 0;
    if (!findBackward(key, entry) || !loadEntryPage(scratch, entry) ||
        !PageItemFinder(&scratch).findAtOrBefore(key, out, &offset)) {
        return PagePosition();
    }
    // Reading the record at the found offset makes out match the position that is returned.
    out.deserializeAt(scratch.buffer(), static_cast<int32_t>(offset));
    return PagePosition(entry.page, offset);
}

PagePosition PageTimeIndex::findPositionAfterOrEqual(Page& scratch, uint64_t key, IRecordable& out) {
    Entry entry;
    uint32_t offset = 0;
    if (!findForward(key, entry) || !loadEntryPage(scratch, entry) ||
        !PageItemFinder(&scratch).findAtOrAfter(key, out, &offset)) {
        return PagePosition();
    }
    out.deserializeAt(scratch.buffer(), static_cast<int32_t>(offset));
    return PagePosition(entry.page, offset);
}
