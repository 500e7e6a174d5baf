/*
 * Hands out page numbers from two sources: pages given back, oldest first, and then fresh numbers
 * above a high water mark up to a limit. Claimed pages are tracked apart from this, as one solid
 * run from page 1 plus a set of strays beyond it. init derives the starting state from the file's
 * size and must run before pages are allocated. Nothing here writes to the file.
 */
#include "vazava/AutoIncreasingFreePageAllocator.h"

#include "basekit/DebugOutput.h"
#include "vazava/Storage.h"
#include "vazava/aio/AIOContext.h"

void AutoIncreasingFreePageAllocator::init(Storage* storage) {
    _freed.clear();
    _freedSet.clear();
    _claimed.clear();
    SuperBlock* superBlock = storage->superBlock();
    if (superBlock->trackCount() == 0) {
        _highWaterMark = 0;
        _claimedThrough = 0;
        return;
    }
    const uint64_t fileSize = AIOContext::instance()->size(superBlock->readHandle());
    // Part pages are rounded down, and a page size of 0 gives no pages instead of a division by
    // zero. For example, 86016 bytes with 8192 byte pages gives (86016 - 4096) / 8192 = 10, so
    // pages 1 to 10 are claimed and the mark becomes 11.
    const uint64_t pages = fileSize > 4096 && superBlock->pageSize() ? (fileSize - 4096) / superBlock->pageSize() : 0;
    _claimedThrough = static_cast<uint32_t>(pages < OpenedLimit ? pages : OpenedLimit);
    _highWaterMark = _claimedThrough + 1;
    _limit = OpenedLimit;
}

void AutoIncreasingFreePageAllocator::clear() {
    _highWaterMark = 0;
    _claimedThrough = 0;
    _claimed.clear();
    _freed.clear();
    _freedSet.clear();
}

uint32_t AutoIncreasingFreePageAllocator::freePageCount() {
    // The test keeps the unsigned subtraction from wrapping when the limit is below the mark.
    const uint32_t fresh = _limit > _highWaterMark ? _limit - _highWaterMark : 0;
    return static_cast<uint32_t>(_freed.size()) + fresh;
}

uint32_t AutoIncreasingFreePageAllocator::allocate() {
    if (!_freed.empty()) {
        const uint32_t page = _freed.front();
        _freed.pop_front();
        _freedSet.erase(page);
        return page;
    }
    if (_highWaterMark >= _limit) {
        // 0 means that no page is left; fresh numbers start at 1 because the mark is raised before
        // it is returned.
        return 0;
    }
    return ++_highWaterMark;
}

bool AutoIncreasingFreePageAllocator::take(uint32_t page) {
    if (page == _claimedThrough + 1) {
        ++_claimedThrough;
        // Strays that now touch the run are absorbed, which keeps the set small: with a run
        // through 5 and strays 7 and 8, taking 6 moves the run to 8 and empties the set.
        while (_claimed.erase(_claimedThrough + 1)) {
            ++_claimedThrough;
        }
    } else if (!isClaimed(page)) {
        _claimed.insert(page);
    }
    return true;
}

void AutoIncreasingFreePageAllocator::free(uint32_t page) {
    // A page given back twice, or never handed out, would be handed out twice.
    if (isFree(page)) {
        return;
    }
    _freed.push_back(page);
    _freedSet.insert(page);
}

void AutoIncreasingFreePageAllocator::freeRange(uint32_t first, uint32_t last) {
    // The range includes last. The 64-bit counter lets the loop end even if last is the highest
    // 32-bit number, where a 32-bit one would wrap to 0.
    for (uint64_t page = first; page <= last; ++page) {
        const uint32_t number = static_cast<uint32_t>(page);
        debugPrintln("[%u is free page]", number);
        if (isFree(number)) {
            debugPrintln("[WARNNING] %u is already in free page list", number);
            continue;
        }
        free(number);
    }
}

void AutoIncreasingFreePageAllocator::dump() {
    debugPrintln("[Free Page List]-------------------------------------------");
    const uint32_t fresh = _limit > _highWaterMark ? _limit - _highWaterMark : 0;
    // Row 0 is the fresh range; the rows after it are returned pages in the order they will be
    // handed out.
    debugPrintln("[ 0] (%7u ~ %7u)  COUNT = %u", _highWaterMark + 1, _limit, fresh);
    int32_t index = 1;
    for (uint32_t page : _freed) {
        debugPrintln("[%2d] (%7u ~ %7u)  COUNT = %u", index++, page, page, 1u);
    }
    debugPrintln("Total Free Page Count: %u", freePageCount());
    debugPrintln("-----------------------------------------------------------");
}
