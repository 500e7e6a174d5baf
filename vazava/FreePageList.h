#pragma once

#include <cstdint>
#include <vector>

#include "vazava/FreePageListItem.h"

class FreePageListPage;

// The free pages in memory as runs, in list order, with their total count.
class FreePageList {
public:
    void reset();
    bool isInvalidRange(uint32_t first, uint32_t last);
    bool overlaps(uint32_t first, uint32_t last) const;
    bool contains(uint32_t page) const { return overlaps(page, page); }
    void addRange(uint32_t first, uint32_t last);
    // Grows the first run that the range continues; false when none does.
    bool mergeAdjacent(uint32_t first, uint32_t last);
    uint32_t popFirst();
    // The page leaves the first run that holds it.
    void remove(uint32_t page);
    // Merges runs that meet; true when any did.
    bool compact();
    // By length, then by first page.
    void sort();
    void loadFromPage(FreePageListPage& page);
    void saveToPage(FreePageListPage& page);
    void dump() const;

    const std::vector<FreePageListItem>& items() const { return _items; }
    uint32_t pageCount() const { return _pageCount; }
    uint32_t bound() const { return _bound; }
    void setBound(uint32_t bound) { _bound = bound; }
    bool isDirty() const { return _dirty; }

private:
    std::vector<FreePageListItem> _items;
    uint32_t _pageCount = 0;
    uint32_t _bound = 0xFFFFFFFFu;
    bool _dirty = false;
};
