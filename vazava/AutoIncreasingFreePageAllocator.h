#pragma once

#include <cstdint>
#include <deque>
#include <set>

#include "vazava/IFreePageAllocator.h"

// The free pages of a storage file: it grows at its end up to a limit, and the pages given back are
// kept in memory only.
class AutoIncreasingFreePageAllocator : public IFreePageAllocator {
public:
    static constexpr uint32_t OpenedLimit = 0xFFFFFFF;

    void init(Storage* storage) override;
    void clear() override;
    void flush() override {}
    void create(Storage*) override {}
    uint32_t freePageCount() override;
    bool isFree(uint32_t page) override { return _freedSet.count(page) != 0 || page > _highWaterMark; }
    bool consumable(uint32_t page) override { return !isClaimed(page); }
    void dump() override;
    uint32_t allocate() override;
    bool take(uint32_t page) override;
    void freeRange(uint32_t first, uint32_t last) override;
    void free(uint32_t page) override;
    void compact() override {}

    // The highest page number handed out; the file storage sets it from the file's size.
    void setLimit(uint32_t limit) { _limit = limit; }
    uint32_t limit() const { return _limit; }
    uint32_t highWaterMark() const { return _highWaterMark; }

private:
    bool isClaimed(uint32_t page) const { return (page != 0 && page <= _claimedThrough) || _claimed.count(page); }

    uint32_t _limit = 0;
    uint32_t _highWaterMark = 0;
    std::deque<uint32_t> _freed;
    std::set<uint32_t> _freedSet;
    // Claimed pages: 1 to _claimedThrough (found in the file at open), and the pages taken since.
    uint32_t _claimedThrough = 0;
    std::set<uint32_t> _claimed;
};
