/*
 * Checks the bookkeeping of free pages at three levels: the in-memory FreePageList of runs, the
 * list page stored on a disk of fixed size, and the allocator of a file that grows at its end.
 * Runs are pairs of first and last page, both included, and page 0 stands for "none". The
 * fixed-size allocator hands pages out from memory at once but strikes them from the stored list
 * only when they are flushed. The growing allocator reuses returned pages before it moves its end
 * on, up to a limit.
 */
#include "vazava/AutoIncreasingFreePageAllocator.h"
#include "vazava/FixedSizeFreePageAllocator.h"
#include "vazava/FreePageList.h"

#include <gtest/gtest.h>

#include "support/DebugCapture.h"
#include "support/StorageFixture.h"

namespace {

using Runs = std::vector<FreePageListItem>;

class FreePageAllocatorTest : public StorageFixture {
protected:
    // Leaves out the fixture's own set-up, since each test formats the size and kind of storage it
    // needs, or uses an allocator with no storage at all.
    void SetUp() override {}
};

Runs runsOf(std::initializer_list<std::pair<uint32_t, uint32_t>> pairs) {
    Runs runs;
    for (const auto& [first, last] : pairs) {
        runs.emplace_back(first, last);
    }
    return runs;
}

} // namespace

TEST(FreePageListTest, AddingMergesWithTheFirstNeighbour) {
    FreePageList list;
    list.setBound(100);
    list.addRange(2, 4);
    list.addRange(6, 9);
    list.addRange(5, 5); // (2, 4) comes first, and its end meets the page
    // Page 5 touches both runs but joins only (2, 4), so two adjoining runs remain until compact()
    // makes them one. The count is 4 + 4 = 8 either way.
    EXPECT_EQ(list.items(), runsOf({{2, 5}, {6, 9}}));
    EXPECT_EQ(list.pageCount(), 8u);
    EXPECT_TRUE(list.compact());
    EXPECT_EQ(list.items(), runsOf({{2, 9}}));
}

TEST(FreePageListTest, InvalidRangesAreIgnored) {
    FreePageList list;
    list.setBound(50);
    list.addRange(10, 20);
    // In turn: page 0 as first, page 0 as last, a reversed range, an end above the bound of 50,
    // and an overlap with the listed (10, 20).
    for (auto [first, last] : {std::pair{0u, 3u}, {3u, 0u}, {9u, 5u}, {40u, 51u}, {15u, 25u}}) {
        list.addRange(first, last);
    }
    EXPECT_EQ(list.items(), runsOf({{10, 20}}));
    EXPECT_EQ(list.pageCount(), 11u);
}

TEST(FreePageListTest, RemovingSplitsARun) {
    FreePageList list;
    list.addRange(6, 9);
    // Taking a page from the middle leaves a run on each side, here (6, 6) and (8, 9). Removing
    // the only page of a run drops the run.
    list.remove(7);
    EXPECT_EQ(list.items(), runsOf({{6, 6}, {8, 9}}));
    list.remove(6);
    EXPECT_EQ(list.items(), runsOf({{8, 9}}));
    EXPECT_EQ(list.popFirst(), 8u);
    EXPECT_EQ(list.popFirst(), 9u);
    // An empty list answers 0, which is never a listed page.
    EXPECT_EQ(list.popFirst(), 0u);
    EXPECT_EQ(list.pageCount(), 0u);
}

TEST(FreePageListTest, SortsByLengthThenFirstPage) {
    FreePageList list;
    list.addRange(50, 59);
    list.addRange(20, 20);
    list.addRange(30, 32);
    list.addRange(10, 10);
    list.sort();
    // The lengths are 1, 1, 3 and 10; the two single pages are ordered by their number.
    EXPECT_EQ(list.items(), runsOf({{10, 10}, {20, 20}, {30, 32}, {50, 59}}));
}

TEST_F(FreePageAllocatorTest, NewDiskListsEveryPageButTheListPage) {
    storage = format(1000, TestStorage::FixedSize);
    FixedSizeFreePageAllocator& allocator = storage->fixedAllocator();
    // Page 1 holds the list itself, so pages 2 to 1000 are left, 999 in all.
    EXPECT_EQ(allocator.freePageCount(), 999u);
    EXPECT_EQ(allocator.list().items(), runsOf({{2, 1000}}));
    // On disk: page 1 of type FREE with the one stored run.
    EXPECT_EQ(file.bytes(4096, 4), std::vector<uint8_t>({'F', 'R', 'E', 'E'}));
    EXPECT_EQ(headerWord(1, 16), 8u);
    EXPECT_EQ(headerWord(1, 20), 1u);
    // A run is stored as two words, its first and its last page, starting at offset 128 of the
    // page.
    EXPECT_EQ(headerWord(1, 128), 2u);
    EXPECT_EQ(headerWord(1, 132), 1000u);
    TrackListItem item;
    ASSERT_TRUE(storage->superBlock()->findTrack(PageType::FreePageList, item));
    EXPECT_EQ(item.firstPage(), 1u);
    // The super block's track entry repeats the checksum found at offset 60 of the page, so both
    // must change together when the list is written.
    EXPECT_EQ(item.firstPageChecksum(), headerWord(1, 60));
}

TEST_F(FreePageAllocatorTest, DiskPagesAreTakenOnTheirFirstFlush) {
    storage = format(100, TestStorage::FixedSize);
    FixedSizeFreePageAllocator& allocator = storage->fixedAllocator();
    Track& events = storage->addTrack(PageType::Event, 64);
    events.write(event(1));
    const uint32_t page = events.currentPage()->pageNumber();
    EXPECT_EQ(page, 2u);
    // Two views of the same page: isFree() follows the list in memory, consumable() the stored
    // one, and they differ between allocation and first flush.
    EXPECT_FALSE(allocator.isFree(page));
    EXPECT_TRUE(allocator.consumable(page)); // still in the stored list
    storage->flushAll();
    EXPECT_FALSE(allocator.consumable(page));
    EXPECT_EQ(headerWord(1, 128), 3u); // the stored run now starts behind it

    const uint32_t spare = allocator.allocate();
    EXPECT_EQ(spare, 3u);
    EXPECT_TRUE(allocator.consumable(spare)); // handed out, never written
    allocator.free(spare);
    allocator.free(spare); // a second give-back is ignored
    // Of 100 pages, the list page and the flushed event page are in use, which leaves 98. Counting
    // the second give-back would make it 99.
    EXPECT_EQ(allocator.freePageCount(), 98u);
    EXPECT_FALSE(allocator.take(200)); // not listed: nothing changes
    EXPECT_EQ(allocator.freePageCount(), 98u);

    storage->close(true);
    storage = std::make_unique<TestStorage>(TestStorage::FixedSize);
    ASSERT_TRUE(storage->open(file.path().c_str(), true, Storage::CheckOnly));
    // Page 3 was handed out and given back without ever being written, so the stored list still
    // starts with it.
    EXPECT_EQ(storage->fixedAllocator().list().items(), runsOf({{3, 100}}));
}

TEST_F(FreePageAllocatorTest, StoredListPushes) {
    storage = format(100, TestStorage::FixedSize);
    FreePageListPage& page = storage->fixedAllocator().listPage();
    page.reset();
    // With flags 0 the ranges go in as they are; merging happens only where a push asks for it.
    page.pushRange(2, 4, 0);
    page.pushRange(10, 12, 0);
    DebugCapture capture;
    // Page 3 lies inside (2, 4), so the push is refused with a message even though both merge
    // flags are set.
    page.push(3, FreePageListPage::MergeBefore | FreePageListPage::MergeAfter);
    EXPECT_TRUE(capture.contains("FreePageListPage::push() PAGE 3 is INVALID"));
    EXPECT_EQ(page.itemCount(), 2u);
    // MergeBefore puts the page in front of a run, giving (9, 12); MergeAfter puts it behind one,
    // giving (2, 5). That makes 4 + 4 pages, still in two runs.
    page.push(9, FreePageListPage::MergeBefore);
    page.push(5, FreePageListPage::MergeAfter);
    EXPECT_EQ(page.pageCount(), 8u);
    EXPECT_EQ(page.indexOf(5), 0);
    EXPECT_EQ(page.indexOf(9), 1);
    page.remove(3); // inside (2, 5): split
    EXPECT_EQ(page.itemCount(), 3u);
    EXPECT_FALSE(page.contains(3));
    EXPECT_EQ(page.popFirst(), 2u);
    // From 8 pages, the removal of 3 and the pop of 2 leave 6: (4, 5) and (9, 12).
    EXPECT_EQ(page.pageCount(), 6u);
}

TEST_F(FreePageAllocatorTest, CompactionThresholdAdapts) {
    storage = format(1000, TestStorage::FixedSize);
    FixedSizeFreePageAllocator& allocator = storage->fixedAllocator();
    // Empties the allocator, so the runs counted below come only from the pages freed here.
    while (allocator.allocate() != 0) {
    }
    for (uint32_t page = 10; page < 34; page += 2) { // twelve lone pages: nothing to merge, doubled
        allocator.free(page);
    }
    allocator.compact();
    EXPECT_EQ(allocator.threshold(), 20u);
    for (uint32_t page = 100; page < 160; page += 2) { // forty-two lone pages: doubled again
        allocator.free(page);
    }
    allocator.compact();
    EXPECT_EQ(allocator.threshold(), 40u);
    for (uint32_t page = 101; page < 159; page += 4) { // each joins one neighbour and meets the other
        allocator.free(page);
    }
    // Fifteen pages are freed: 101 joins (100, 100) to (100, 101) and now adjoins (102, 102), but
    // the number of runs stays 42. Compacting merges fifteen such pairs, which leaves 27.
    EXPECT_EQ(allocator.list().items().size(), 42u);
    allocator.compact();
    EXPECT_EQ(allocator.list().items().size(), 27u);
    EXPECT_EQ(allocator.threshold(), 20u); // a useful merge halves it
}

TEST_F(FreePageAllocatorTest, GrowingFileHandsOutPagesFromItsEnd) {
    AutoIncreasingFreePageAllocator allocator;
    EXPECT_EQ(allocator.allocate(), 0u); // no limit set
    allocator.setLimit(5);
    EXPECT_EQ(allocator.allocate(), 1u);
    EXPECT_EQ(allocator.allocate(), 2u);
    EXPECT_EQ(allocator.allocate(), 3u);
    allocator.free(2);
    // Page 2 was returned and pages 4 and 5 have not been reached yet, so three are free. The
    // returned page goes out first.
    EXPECT_EQ(allocator.freePageCount(), 3u);
    EXPECT_EQ(allocator.allocate(), 2u);
    EXPECT_EQ(allocator.allocate(), 4u);
    EXPECT_EQ(allocator.allocate(), 5u);
    EXPECT_EQ(allocator.allocate(), 0u);
    // Neither page 7 nor the second give-back of 3 may enter the list, or allocate() would return
    // something other than 3 and then 0.
    allocator.free(7); // never handed out
    allocator.free(3);
    allocator.free(3); // twice
    EXPECT_EQ(allocator.allocate(), 3u);
    EXPECT_EQ(allocator.allocate(), 0u);
}

TEST_F(FreePageAllocatorTest, GrowingFileFreeRangeWarnsAboutFreePages) {
    AutoIncreasingFreePageAllocator allocator;
    allocator.setLimit(10);
    for (int i = 0; i < 6; ++i) {
        allocator.allocate();
    }
    allocator.free(4);
    DebugCapture capture;
    allocator.freeRange(3, 5);
    EXPECT_TRUE(capture.contains("[3 is free page]"));
    EXPECT_TRUE(capture.contains("[4 is free page]"));
    EXPECT_TRUE(capture.contains("[5 is free page]"));
    EXPECT_TRUE(capture.contains("[WARNNING] 4 is already in free page list"));
    // Returned pages go out in the order they came back: 4 from the single free, then 3 and 5 from
    // the range. The repeated 4 is not listed twice.
    EXPECT_EQ(allocator.allocate(), 4u);
    EXPECT_EQ(allocator.allocate(), 3u);
    EXPECT_EQ(allocator.allocate(), 5u);
}

TEST_F(FreePageAllocatorTest, ReopenedFileContinuesBehindItsWholePages) {
    storage = format();
    Track& events = storage->addTrack(PageType::Event, 64);
    // One event more than nine full pages hold, so the file ends with a tenth, nearly empty page
    // that still takes its whole size on disk.
    for (uint64_t key = 1; key <= 9 * EventsPerPage + 1; ++key) {
        events.write(event(key));
    }
    storage->close(true);
    EXPECT_EQ(file.size(), 4096u + 10 * PageSize);
    storage = std::make_unique<TestStorage>();
    ASSERT_TRUE(storage->open(file.path().c_str(), true, Storage::CheckOnly));
    AutoIncreasingFreePageAllocator& allocator = storage->growingAllocator();
    EXPECT_EQ(allocator.limit(), AutoIncreasingFreePageAllocator::OpenedLimit);
    EXPECT_FALSE(allocator.consumable(10));
    EXPECT_TRUE(allocator.consumable(11));
    // Page 11 counts as unused after opening, yet the first page handed out is 12. The remaining
    // run therefore starts at 13, and 268435455 - 13 + 1 gives the 268435443 pages of the dump.
    EXPECT_EQ(allocator.allocate(), 12u);
    DebugCapture capture;
    allocator.dump();
    EXPECT_TRUE(capture.contains("[ 0] (     13 ~ 268435455)  COUNT = 268435443"));
}
