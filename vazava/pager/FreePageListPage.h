#pragma once

#include <cstdint>

#include "vazava/pager/CircularPage.h"

class PageCache;
class SuperBlock;

// The ring page of the stored free-page list: FreePageListItem runs of 8 bytes. On a recorder disk it is
// page 1, the only page of the free-page track.
class FreePageListPage : public CircularPage {
public:
    // Flags of pushRange: grow a run that the range precedes (1) or follows (2).
    enum Merge : uint32_t { MergeBefore = 1, MergeAfter = 2 };
    static constexpr uint32_t ItemSize = 8;

    using CircularPage::CircularPage;
    using CircularPage::create;

    void create(SuperBlock* superBlock, PageCache* cache);
    void push(uint32_t page, uint32_t mergeFlags);
    void pushRange(uint32_t first, uint32_t last, uint32_t mergeFlags);
    uint32_t popFirst();
    uint32_t pageCount();
    int32_t indexOf(uint32_t page);
    bool contains(uint32_t page) { return indexOf(page) >= 0; }
    void remove(uint32_t page);
};
