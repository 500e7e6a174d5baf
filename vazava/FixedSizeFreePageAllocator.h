#pragma once

#include <cstdint>

#include "vazava/FreePageList.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/pager/FreePageListPage.h"

// The free pages of a fixed-size storage (a recorder disk): runs kept in memory and on page 1, the only
// page of the free-page track. A page handed out stays in the stored list until it is taken.
class FixedSizeFreePageAllocator : public IFreePageAllocator {
public:
    static constexpr uint32_t InitialThreshold = 10;

    void init(Storage* storage) override;
    void clear() override;
    void flush() override;
    void create(Storage* storage) override;
    uint32_t freePageCount() override { return _list.pageCount(); }
    bool isFree(uint32_t page) override { return _list.contains(page); }
    bool consumable(uint32_t page) override { return _page.hasImage() && _page.contains(page); }
    void dump() override { _list.dump(); }
    uint32_t allocate() override { return _list.popFirst(); }
    bool take(uint32_t page) override;
    void freeRange(uint32_t first, uint32_t last) override;
    void free(uint32_t page) override;
    void compact() override;

    const FreePageList& list() const { return _list; }
    FreePageListPage& listPage() { return _page; }
    uint32_t threshold() const { return _threshold; }

private:
    void bind(Storage* storage);
    // VazavaException (page load error) when the stored list was never loaded.
    void requireListPage();

    FreePageListPage _page;
    FreePageList _list;
    uint32_t _threshold = InitialThreshold;
};
