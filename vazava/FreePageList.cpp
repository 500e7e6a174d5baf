/*
 * Holds free pages as inclusive runs that never overlap, because addRange refuses a range touching
 * a page already listed. Adding joins a range to at most one neighbour, so runs that meet can stay
 * separate until compact joins them. List order matters: popFirst serves the front run, and sort
 * puts the shortest there so that small fragments are used up first. The page count follows every
 * change, and the dirty flag is cleared on loading or saving.
 */
#include "vazava/FreePageList.h"

#include <algorithm>

#include "basekit/DebugOutput.h"
#include "vazava/pager/FreePageListPage.h"
#include "vazava/pager/SuperBlock.h"

void FreePageList::reset() {
    if (!_items.empty()) {
        _dirty = true;
    }
    _items.clear();
    _pageCount = 0;
}

bool FreePageList::isInvalidRange(uint32_t first, uint32_t last) {
    return first == 0 || last == 0 || last < first || last > _bound || overlaps(first, last);
}

bool FreePageList::overlaps(uint32_t first, uint32_t last) const {
    for (const FreePageListItem& item : _items) {
        // Both ends are inclusive, so sharing one page is enough: 5 to 9 overlaps 9 to 12 but not
        // 10 to 12.
        if (item.last() >= first && last >= item.first()) {
            return true;
        }
    }
    return false;
}

void FreePageList::addRange(uint32_t first, uint32_t last) {
    if (isInvalidRange(first, last)) {
        return;
    }
    // Only one run grows: with 1 to 3 and 5 to 6 listed, adding 4 gives 1 to 4 and leaves 5 to 6
    // beside it.
    if (!mergeAdjacent(first, last)) {
        _items.emplace_back(first, last);
    }
    _dirty = true;
    _pageCount += last - first + 1;
}

bool FreePageList::mergeAdjacent(uint32_t first, uint32_t last) {
    for (FreePageListItem& item : _items) {
        if (item.first() == last + 1) {
            item.setFirst(first);
            return true;
        }
        if (item.last() + 1 == first) {
            item.setLast(last);
            return true;
        }
    }
    return false;
}

uint32_t FreePageList::popFirst() {
    if (_items.empty()) {
        // Page 0 can't be in the list, as isInvalidRange refuses it, so 0 is free to mean that
        // nothing is left.
        return 0;
    }
    FreePageListItem& item = _items.front();
    const uint32_t page = item.first();
    if (item.first() == item.last()) {
        _items.erase(_items.begin());
    } else {
        item.setFirst(page + 1);
    }
    _dirty = true;
    --_pageCount;
    return page;
}

void FreePageList::remove(uint32_t page) {
    for (size_t i = 0; i < _items.size(); ++i) {
        FreePageListItem& item = _items[i];
        if (!item.contains(page)) {
            continue;
        }
        if (item.first() == item.last()) {
            _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (page == item.first()) {
            item.setFirst(page + 1);
        } else if (page == item.last()) {
            item.setLast(page - 1);
        } else {
            const uint32_t last = item.last();
            item.setLast(page - 1);
            // Taking 5 out of 3 to 8 leaves 3 to 4 in place and puts 6 to 8 at the end of the
            // list. The append may move the items, so the reference isn't used after it.
            _items.emplace_back(page + 1, last);
        }
        _dirty = true;
        --_pageCount;
        return;
    }
}

bool FreePageList::compact() {
    std::vector<FreePageListItem> kept;
    bool merged = false;
    while (!_items.empty()) {
        const FreePageListItem item = _items.front();
        _items.erase(_items.begin());
        // The run is already out of the list, so it can only join another one. The grown run is
        // examined again in its turn, which lets chains close: 5-6, 1-2, 3-4 becomes 1-2, 3-6 and
        // then 1-6. The page count stays the same throughout.
        if (mergeAdjacent(item.first(), item.last())) {
            merged = true;
        } else {
            kept.push_back(item);
        }
    }
    _items = std::move(kept);
    if (merged) {
        _dirty = true;
    }
    return merged;
}

void FreePageList::sort() {
    std::stable_sort(_items.begin(), _items.end(), [](const FreePageListItem& a, const FreePageListItem& b) {
        return a.length() != b.length() ? a.length() < b.length() : a.first() < b.first();
    });
}

void FreePageList::loadFromPage(FreePageListPage& page) {
    reset();
    // The bound comes first, so that a stored run beyond the storage is dropped, not handed out.
    _bound = page.superBlock()->pageCount();
    const uint32_t count = page.itemCount();
    FreePageListItem item;
    for (uint32_t i = 0; i < count; ++i) {
        page.readItem(i, item);
        addRange(item.first(), item.last());
    }
    // reset and addRange have set the flag, though memory now only mirrors the page.
    _dirty = false;
}

void FreePageList::saveToPage(FreePageListPage& page) {
    page.reset();
    for (const FreePageListItem& item : _items) {
        page.append(item);
    }
    page.saveDirty();
    _dirty = false;
}

void FreePageList::dump() const {
    debugPrintln("[Free Page List]-------------------------------------------");
    int32_t index = 0;
    for (const FreePageListItem& item : _items) {
        debugPrintln("[%2d] (%7d ~ %7d)  COUNT = %u", index++, item.first(), item.last(), item.length());
    }
    debugPrintln("Total Free Page Count: %u", _pageCount);
    debugPrintln("-----------------------------------------------------------");
}
