/*
 * Binary-searches one loaded page of elements with ascending keys. Both searches probe through
 * keyAt(), which overwrites the caller's scratch element, so they read the chosen element once
 * more at the end. After a false result scratch may hold a leftover probe, and offset is not
 * written.
 */
#include "vazava/util/PageItemFinder.h"

#include "vazava/pager/Page.h"

uint32_t PageItemFinder::searchableCount(const IRecordable& scratch) {
    if (!_page->hasSaneLayout() || _page->itemSize() < scratch.headerSize()) {
        return 0;
    }
    const uint64_t count = _page->itemCount();
    // Computed in 64 bits. With a first offset of 64, 10 elements of 100 bytes end at 1064; a
    // buffer of 1024 bytes cannot hold them, so nothing is searched.
    const uint64_t end = _page->firstItemOffset() + count * _page->itemSize();
    return end <= static_cast<uint64_t>(_page->buffer().size()) ? static_cast<uint32_t>(count) : 0;
}

uint32_t PageItemFinder::offsetOf(uint32_t i) { return _page->firstItemOffset() + i * _page->itemSize(); }

uint64_t PageItemFinder::keyAt(uint32_t i, IRecordable& scratch) {
    scratch.deserializeAt(_page->buffer(), static_cast<int32_t>(offsetOf(i)));
    return scratch.key();
}

bool PageItemFinder::findAtOrBefore(uint64_t key, IRecordable& scratch, uint32_t* offset) {
    const uint32_t count = searchableCount(scratch);
    uint32_t lo = 0;
    uint32_t hi = count;
    int64_t found = -1;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint64_t probed = keyAt(mid, scratch);
        if (probed == key) {
            // Moves on to the last equal key: in 10, 20, 20, 20 a search for 20 probes index 2 and
            // ends at 3.
            uint32_t last = mid;
            while (last + 1 < count && keyAt(last + 1, scratch) == key) {
                ++last;
            }
            found = last;
            break;
        }
        if (probed < key) {
            // Best candidate so far; for 25 in 10, 20, 30, 40 it ends as index 1.
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (found < 0) {
        return false;
    }
    keyAt(static_cast<uint32_t>(found), scratch);
    if (offset) {
        *offset = offsetOf(static_cast<uint32_t>(found));
    }
    return true;
}

bool PageItemFinder::findAtOrAfter(uint64_t key, IRecordable& scratch, uint32_t* offset) {
    const uint32_t count = searchableCount(scratch);
    uint32_t lo = 0;
    uint32_t hi = count;
    int64_t found = -1;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint64_t probed = keyAt(mid, scratch);
        if (probed == key) {
            found = mid;
            break;
        }
        if (probed > key) {
            // Here 25 in 10, 20, 30, 40 ends as index 2.
            found = mid;
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    if (found < 0) {
        return false;
    }
    keyAt(static_cast<uint32_t>(found), scratch);
    if (offset) {
        *offset = offsetOf(static_cast<uint32_t>(found));
    }
    return true;
}
