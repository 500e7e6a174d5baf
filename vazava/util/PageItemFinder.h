#pragma once

#include <cstdint>

#include "vazava/IRecordable.h"

class Page;

// Finds an element by its key in one loaded page of fixed-size elements sorted by key.
class PageItemFinder {
public:
    explicit PageItemFinder(Page* page) : _page(page) {}

    // The last element whose key is at or below the key (the last of equal keys).
    bool findAtOrBefore(uint64_t key, IRecordable& scratch, uint32_t* offset);
    // An element whose key equals the key, else the first one above it.
    bool findAtOrAfter(uint64_t key, IRecordable& scratch, uint32_t* offset);

private:
    // Elements that can be read: all of them when the page's geometry holds, else none.
    uint32_t searchableCount(const IRecordable& scratch);
    uint64_t keyAt(uint32_t i, IRecordable& scratch);
    uint32_t offsetOf(uint32_t i);

    Page* _page;
};
