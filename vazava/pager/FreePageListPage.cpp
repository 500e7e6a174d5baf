/*
 * Keeps a list of free pages as runs (first page, last page) stored as the items of one ring page.
 * Pushing a page either grows a neighbouring run or appends a new one, popping takes pages from
 * the front of the first run, and removing a page shrinks, splits or drops the run that holds it.
 * The runs stand in the order they were added, not sorted by page number, so every search is a
 * linear scan. Page 0 doubles as the "nothing free" answer and so cannot be pushed singly.
 */
#include "vazava/pager/FreePageListPage.h"

#include <vector>

#include "basekit/DebugOutput.h"
#include "vazava/FreePageListItem.h"

// The super block and cache must be set first: Page::create() takes its buffer and page size from
// them.
void FreePageListPage::create(SuperBlock* superBlock, PageCache* cache) {
    setContext(superBlock);
    setCache(cache);
    Page::create(PageType::FreePageList, 1, ItemSize, 0, 0, nullptr);
}

void FreePageListPage::push(uint32_t page, uint32_t mergeFlags) {
    if (page == 0 || contains(page)) {
        debugPrintln("FreePageListPage::push() PAGE %u is INVALID", page);
        return;
    }
    pushRange(page, page, mergeFlags);
}

// Does not check for page 0 or for pages already listed, as push() does; the caller must pass a
// range that is neither. The first run that fits grows and the scan ends, so neighbours are not
// joined: with runs 5-7 and 9-10, pushing 8 with both flags gives 5-8 and 9-10.
void FreePageListPage::pushRange(uint32_t first, uint32_t last, uint32_t mergeFlags) {
    if (mergeFlags & (MergeBefore | MergeAfter)) {
        const uint32_t count = itemCount();
        FreePageListItem item;
        for (uint32_t i = 0; i < count; ++i) {
            readItem(i, item);
            if ((mergeFlags & MergeBefore) && item.first() == last + 1) {
                item.setFirst(first);
            } else if ((mergeFlags & MergeAfter) && item.last() + 1 == first) {
                item.setLast(last);
            } else {
                continue;
            }
            writeItem(i, item);
            return;
        }
    }
    append(FreePageListItem(first, last));
}

// Returns 0 when the list is empty. A run 7-9 yields 7 and stays in place as 8-9; a run of one
// page is dropped whole.
uint32_t FreePageListPage::popFirst() {
    if (isEmpty()) {
        return 0;
    }
    FreePageListItem item;
    readFirstItem(item);
    const uint32_t page = item.first();
    if (item.first() == item.last()) {
        removeFirst();
    } else {
        writeFirst(FreePageListItem(page + 1, item.last()));
    }
    return page;
}

uint32_t FreePageListPage::pageCount() {
    uint32_t total = 0;
    const uint32_t count = itemCount();
    FreePageListItem item;
    for (uint32_t i = 0; i < count; ++i) {
        readItem(i, item);
        total += item.length();
    }
    return total;
}

int32_t FreePageListPage::indexOf(uint32_t page) {
    const uint32_t count = itemCount();
    FreePageListItem item;
    for (uint32_t i = 0; i < count; ++i) {
        readItem(i, item);
        if (item.contains(page)) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void FreePageListPage::remove(uint32_t page) {
    const int32_t found = indexOf(page);
    if (found < 0) {
        return;
    }
    const uint32_t i = static_cast<uint32_t>(found);
    const uint32_t count = itemCount();
    FreePageListItem item;
    readItem(i, item);
    if (item.first() == item.last()) {
        if (i == 0) {
            removeFirst();
        } else if (i == count - 1) {
            removeLast();
        } else {
            // A run inside the ring is dropped by copying out the others, emptying the page and
            // appending them again in their old order.
            std::vector<FreePageListItem> others;
            for (uint32_t k = 0; k < count; ++k) {
                if (k != i) {
                    FreePageListItem other;
                    readItem(k, other);
                    others.push_back(other);
                }
            }
            reset();
            for (const FreePageListItem& other : others) {
                append(other);
            }
        }
    } else if (page == item.first()) {
        writeItem(i, FreePageListItem(page + 1, item.last()));
    } else if (page == item.last()) {
        writeItem(i, FreePageListItem(item.first(), page - 1));
    } else {
        // A page inside a run splits it: removing 12 from 10-15 leaves 10-11 at index i and
        // appends 13-15 as a run of its own.
        append(FreePageListItem(page + 1, item.last()));
        writeItem(i, FreePageListItem(item.first(), page - 1));
    }
}
