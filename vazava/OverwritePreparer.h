#pragma once

#include <cstdint>
#include <memory>

#include "protocol/util/CircularQueue.h"
#include "vazava/IOverwritePreparer.h"
#include "vazava/pager/Page.h"

// One media page as the preparer read it ahead.
struct PreparedPage {
    uint64_t firstItemID = 0;
    uint64_t lastItemID = 0;
    uint32_t linkTag = 0;
    uint32_t pageNumber = 0;
};

// The recorder disk's preparer: walks the media track from its first page by the headers on disk,
// keeping the pages read ahead in a ring, oldest first.
class OverwritePreparer : public IOverwritePreparer {
public:
    ~OverwritePreparer() override { release(); }

    void init(Storage* storage, uint32_t capacity) override;
    void release() override;
    void prefetch() override;
    uint32_t prepare(uint64_t before, FreePageList& pages) override;
    void collectAhead(uint64_t before, FreePageList& pages);
    void drainRing(uint64_t before, FreePageList& pages);

private:
    // Moves the cursor one page on; false when the writer has not gone further.
    bool advance();
    bool nextEntry(PreparedPage& entry);

    Storage* _storage = nullptr;
    Page _cursorPage;
    std::unique_ptr<CircularQueue<PreparedPage>> _ring;
};
