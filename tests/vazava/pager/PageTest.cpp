/*
 * Follows a page from creation through item writes to the disk and back. Changes mark 512-byte
 * blocks as dirty, a save writes the marked blocks and puts the header block last, and a monitor
 * is told before and after. Further cases cover header-only access, failing reads and writes,
 * recycled images, the ring layout of circular pages and snapshots of the links between
 * neighbours. A recording device shows the order and size of the disk writes.
 */
#include "vazava/pager/Page.h"

#include <gtest/gtest.h>

#include "support/DebugCapture.h"
#include "support/FaultDevice.h"
#include "support/PagerFixture.h"
#include "vazava/aio/IOException.h"
#include "vazava/pager/CircularPage.h"
#include "vazava/pager/IPageCacheMonitor.h"
#include "vazava/pager/MemoryPool.h"
#include "vazava/pager/PageSnapshot.h"

namespace {

// Counts the reports around a save. The two counters differ when a save begins but does not
// complete.
class SaveCounter : public IPageCacheMonitor {
public:
    void pageSaving(Page*, bool headerOnly) override {
        ++saving;
        lastHeaderOnly = headerOnly;
    }
    void pageSaved(Page*, bool) override { ++saved; }
    int saving = 0;
    int saved = 0;
    bool lastHeaderOnly = false;
};

class PageTest : public PagerFixture {
protected:
    void SetUp() override {
        format();
        // The monitor is registered with the cache, not with a page, so saves of the pages built
        // on this cache are reported to it.
        cache.setStorage(&monitor);
    }
    SaveCounter monitor;
};

} // namespace

TEST_F(PageTest, CreatedPageHasAFreshHeader) {
    Page page(&superBlock, &cache);
    page.create(PageType::Media, 3, 64, 2, 0x1234, nullptr);
    EXPECT_EQ(page.type(), PageType::Media);
    EXPECT_EQ(page.pageNumber(), 3u);
    EXPECT_EQ(page.itemCount(), 0u);
    // Items begin behind the 128-byte header, and on an empty page the first and last offsets are
    // equal.
    EXPECT_EQ(page.firstItemOffset(), 128u);
    EXPECT_EQ(page.lastItemOffset(), 128u);
    EXPECT_EQ(page.next(), 0u);
    EXPECT_EQ(page.nextChecksum(), 0u);
    EXPECT_EQ(page.linkTag(), 0u);
    // The previous page and its checksum come from the arguments of create, while the link to the
    // next page starts as zero.
    EXPECT_EQ(page.previous(), 2u);
    EXPECT_EQ(page.previousChecksum(), 0x1234u);
    EXPECT_NE(page.checksum(), 0u);
    EXPECT_EQ(page.superChecksum(), superBlock.checksum());
    EXPECT_EQ(page.itemSize(), 64u);
    EXPECT_EQ(page.itemCapacity(), (524288u - 128u) / 64u);
    EXPECT_EQ(page.freeSpace(), 524288u - 128u);
    // 524288 / 512 gives 1024 blocks, and at eight blocks a byte the mask takes 128 bytes.
    EXPECT_EQ(page.buffer().dirtyMask().byteCount(), 128u);
    EXPECT_FALSE(page.isReadOnly());
}

TEST_F(PageTest, LeftoversOfARecycledImageNeverShow) {
    {
        // The inner scope ends the page's life before the cache is cleared, so its image can
        // return to the pool with the 0xEE bytes in it.
        Page used(&superBlock, &cache);
        used.create(PageType::Event, 5, 16, 0, 0, nullptr);
        used.buffer().fillAt(0, 0xEE, 524288);
    }
    cache.clear(); // every image back to the pool, full of 0xEE
    Page page(&superBlock, &cache);
    page.create(PageType::Event, 1, 16, 0, 0, nullptr);
    page.writeItem(0, TestItem(16, 1, 0x11));
    page.setItemCount(1);

    Page reader(&superBlock, &cache); // a copy of what the writer has so far
    reader.loadReadOnly(1);
    ASSERT_TRUE(reader.isPrivateCopy());
    // Offset 600 lies behind the first block and was not written by this page, so a zero here
    // means the image was cleared and not just its header.
    EXPECT_EQ(reader.image()[600], 0);
    EXPECT_EQ(reader.image()[524287], 0);

    page.saveDirty();
    const std::vector<uint8_t> block = file.bytes(4096, 512);
    // Item 0 covers bytes 128 to 143. The offsets below 128 check unset header bytes, and 144 and
    // 511 check the rest of the block.
    for (size_t i : {52u, 59u, 84u, 127u, 144u, 511u}) {
        EXPECT_EQ(block[i], 0) << i;
    }
    // The item begins with its 8-byte key, so the first fill byte lies at 128 + 8.
    EXPECT_EQ(block[136], 0x11);
    page.unload(); // the image goes back to the cache with nothing left over
    page.loadReadOnly(1);
    EXPECT_EQ(page.image()[524287], 0);
}

TEST_F(PageTest, PagesLieAfterTheSuperBlock) {
    for (uint32_t number : {1u, 3u}) {
        Page page(&superBlock, &cache);
        page.create(PageType::Event, number, 64, 0, 0, nullptr);
        page.save();
    }
    EXPECT_EQ(file.size(), 4096u + 3 * 524288u); // the file holds every page written whole
    EXPECT_EQ(file.bytes(4096, 4), std::vector<uint8_t>({'E', 'V', 'N', 'T'}));
    EXPECT_EQ(file.bytes(4096 + 2 * 524288, 4), std::vector<uint8_t>({'E', 'V', 'N', 'T'}));
    // Page n starts at 4096 + (n - 1) * 524288. Page 2 was skipped, and its place in the file
    // reads as zeros.
    EXPECT_EQ(file.bytes(4096 + 524288, 4), std::vector<uint8_t>(4, 0));
}

TEST_F(PageTest, SavingDirtyWritesTheTouchedBlocksThenTheHeader) {
    Page page(&superBlock, &cache);
    page.create(PageType::Event, 2, 16, 0, 0, nullptr);
    page.save();
    // Recording starts after the full save, so the list holds just the writes of saveDirty.
    FaultDevice device;
    page.writeItem(20000, TestItem(16, 42, 0xAA)); // offset 128 + 320000, inside block 625
    page.setItemCount(1);
    page.saveDirty();
    const auto writes = device.writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].offset, superBlock.pageOffset(2) + 625 * 512);
    EXPECT_EQ(writes[0].length, 512u);
    EXPECT_EQ(writes[1].offset, superBlock.pageOffset(2)); // the header comes last
    EXPECT_EQ(writes[1].length, 512u);
    EXPECT_FALSE(page.isDirty());
    // The full save and the dirty save are reported once each, however many disk writes they take.
    EXPECT_EQ(monitor.saving, 2);
    EXPECT_EQ(monitor.saved, 2);
}

TEST_F(PageTest, DataOfTheHeaderRunComesBeforeTheHeader) {
    Page page(&superBlock, &cache);
    page.create(PageType::Event, 2, 16, 0, 0, nullptr);
    page.save();
    FaultDevice device;
    // Forty items of 16 bytes end at 128 + 640 = 768, inside block 1. Blocks 0 and 1 thus form one
    // dirty run that includes the header.
    for (uint32_t i = 0; i < 40; ++i) { // items over blocks 0 and 1
        page.writeItem(i, TestItem(16, i, 1));
    }
    page.writeItem(30000, TestItem(16, 7, 2)); // and one far behind
    page.setItemCount(41);
    page.saveDirty();
    const auto writes = device.writes();
    ASSERT_EQ(writes.size(), 3u);
    // The run is split: block 1 goes out first, then the block of the far item, and block 0 last.
    // A header on disk thus does not announce items that have yet to be written.
    EXPECT_EQ(writes[0].offset, superBlock.pageOffset(2) + 512);
    // The item lies at 128 + 480000 = 480128, and rounding down to a block boundary gives block
    // 937 at 479744.
    EXPECT_EQ(writes[1].offset, superBlock.pageOffset(2) + (128 + 30000 * 16) / 512 * 512);
    EXPECT_EQ(writes[2].offset, superBlock.pageOffset(2));
}

TEST_F(PageTest, FullMaskSavesDataThenHeaderInTwoRequests) {
    Page page(&superBlock, &cache);
    page.create(PageType::Event, 1, 16, 0, 0, nullptr);
    page.buffer().markDirty(0, 524288);
    FaultDevice device;
    page.saveDirty();
    const auto writes = device.writes();
    ASSERT_EQ(writes.size(), 2u);
    // Even with every block dirty the header is held back: one write takes all from byte 512 on,
    // the second takes the header block.
    EXPECT_EQ(writes[0].offset, 4096u + 512u);
    EXPECT_EQ(writes[0].length, 524288u - 512u);
    EXPECT_EQ(writes[1].offset, 4096u);
}

TEST_F(PageTest, HeaderOnlySaveDropsDirtyItems) {
    Page page(&superBlock, &cache);
    page.create(PageType::Event, 1, 16, 0, 0, nullptr);
    page.save();
    page.writeItem(5000, TestItem(16, 9, 0x33));
    page.setItemCount(1);
    // The mask is cleared although the item block was not written, so the item stays in memory and
    // a later dirty save will not pick it up.
    page.saveHeaderOnly();
    EXPECT_FALSE(page.isDirty());
    EXPECT_TRUE(monitor.lastHeaderOnly);
    EXPECT_EQ(file.bytes(superBlock.pageOffset(1) + 128 + 5000 * 16, 8), std::vector<uint8_t>(8, 0));
    // The item count starts at offset 20 with its low byte first, so one byte is enough to see the
    // 1.
    EXPECT_EQ(file.bytes(superBlock.pageOffset(1) + 20, 1), std::vector<uint8_t>({1}));
}

TEST_F(PageTest, FailedSaveKeepsTheMaskAndSkipsTheAfterReport) {
    Page page(&superBlock, &cache);
    page.create(PageType::Event, 1, 16, 0, 0, nullptr);
    page.writeItem(0, TestItem(16, 1, 1));
    FaultDevice device;
    // With zero writes allowed, the very first one fails. The first report comes before it, and
    // the second is not reached.
    device.failWritesAfter(0);
    EXPECT_THROW(page.saveDirty(), IOException);
    // The mask survives the failure, so the changes are still known as unsaved and a later save
    // can write them.
    EXPECT_TRUE(page.isDirty());
    EXPECT_EQ(monitor.saving, 1);
    EXPECT_EQ(monitor.saved, 0);
}

TEST_F(PageTest, HeaderReadsComeFromDiskAndRepairOnlyTheHeader) {
    Page writer(&superBlock, &cache);
    writer.create(PageType::Timeline, 4, 32, 0, 0, nullptr);
    for (uint32_t i = 0; i < 3; ++i) {
        writer.writeItem(i, TestItem(32, 100 + i, 5));
    }
    writer.setItemCount(3);
    writer.save();
    // These bytes start right behind the header block, and the save through the header page must
    // leave them as they are.
    const std::vector<uint8_t> items = file.bytes(superBlock.pageOffset(4) + 512, 4096);

    Page header(&superBlock, &cache);
    // The writer still has the page in the cache, yet the header is read from disk into a buffer
    // of its own.
    header.readHeader(4);
    EXPECT_TRUE(header.hasPrivateBuffer());
    EXPECT_FALSE(header.isReadOnly()); // read through the write handle: it may repair
    EXPECT_EQ(header.itemCount(), 3u);
    EXPECT_EQ(header.checksum(), writer.checksum());
    header.setNext(9);
    header.save(); // only the header block goes out
    EXPECT_EQ(file.bytes(superBlock.pageOffset(4) + 512, 4096), items);
    EXPECT_EQ(file.bytes(superBlock.pageOffset(4) + 12, 1), std::vector<uint8_t>({9}));

    Page reader(&superBlock, &cache);
    // Passing true asks for a read-only page, in contrast to the header read above.
    reader.readFromDisk(4, true);
    EXPECT_TRUE(reader.isReadOnly());
}

TEST_F(PageTest, FailedReadLeavesNoImage) {
    Page page(&superBlock, &cache);
    page.create(PageType::Event, 1, 16, 0, 0, nullptr);
    page.save();
    page.unload();
    const uint32_t freeBlocks = MemoryPool::freeCount(524288);
    const uint32_t createdBlocks = MemoryPool::createdCount();
    FaultDevice device;
    device.failReads(2);
    EXPECT_THROW(page.readHeader(1), IOException);
    EXPECT_FALSE(page.hasImage());
    // Without an image the free space is reported as zero, so a failed read does not look like an
    // empty page.
    EXPECT_EQ(page.freeSpace(), 0u);
    // The block taken for the read went back to the pool.
    EXPECT_EQ(MemoryPool::freeCount(524288), freeBlocks + (MemoryPool::createdCount() - createdBlocks));
}

TEST_F(PageTest, ReadLastElementReadsTheLastItem) {
    Page page(&superBlock, &cache);
    page.create(PageType::Event, 1, 16, 0, 0, nullptr);
    for (uint32_t i = 0; i < 3; ++i) {
        page.writeItem(i, TestItem(16, 10 + i, 0));
    }
    page.setItemCount(3);
    TestItem item;
    page.readLastElement(item);
    EXPECT_EQ(item.key(), 12u);
    page.readFirstItem(item);
    EXPECT_EQ(item.key(), 10u);
    EXPECT_EQ(page.itemOffset(2), 128u + 32u);
    // The used size includes the header: 128 + 3 * 16. Item 2 starts 16 bytes before that end.
    EXPECT_EQ(page.usedSize(), 128u + 48u);
}

TEST_F(PageTest, RingWrapsAfterItsCapacity) {
    CircularPage ring(&superBlock, &cache);
    ring.create(PageType::FreePageList, 1, 8, 0, 0, nullptr);
    // (524288 - 128) / 8 is 65520 with no remainder, so the ring has no slack. A full ring brings
    // the tail back to slot 0.
    EXPECT_EQ(ring.itemCapacity(), 65520u);
    EXPECT_EQ(ring.slack(), 0u);
    for (uint32_t i = 0; i < 65520; ++i) {
        ring.append(TestItem(8, i));
    }
    EXPECT_EQ(ring.lastItemOffset(), 128u); // the tail wrapped
    // This frees slot 0, which held key 0. The next append fills it and moves the tail on to slot
    // 1.
    ring.removeFirst();
    ring.append(TestItem(8, 99999));
    EXPECT_EQ(ring.slotIndex(ring.lastItemOffset()), 1u);
    TestItem item;
    // Item numbers count from the oldest entry, now in slot 1. Item 65519 is therefore in slot (1
    // + 65519) mod 65520 = 0.
    ring.readItem(65519, item); // the newest, in ring slot 0
    EXPECT_EQ(item.key(), 99999u);
    ring.readItem(0, item);
    EXPECT_EQ(item.key(), 1u);
    EXPECT_TRUE(ring.hasSaneRing());
}

TEST_F(PageTest, RingRemovals) {
    CircularPage ring(&superBlock, &cache);
    ring.create(PageType::FreePageList, 1, 8, 0, 0, nullptr);
    ring.removeFirst(); // empty: nothing changes
    ring.removeLast();
    EXPECT_EQ(ring.itemCount(), 0u);
    ring.append(TestItem(8, 1));
    ring.removeFirst();
    EXPECT_EQ(ring.itemCount(), 0u);
    // Taking out the sole entry puts both offsets back to the start of the item area instead of
    // leaving them at 136.
    EXPECT_EQ(ring.firstItemOffset(), 128u);
    EXPECT_EQ(ring.lastItemOffset(), 128u);

    for (uint64_t key : {1u, 2u, 3u}) {
        ring.append(TestItem(8, key));
    }
    ring.removeLast();
    EXPECT_EQ(ring.itemCount(), 2u);
    EXPECT_EQ(ring.lastItemOffset(), 128u + 16u);
    // Replaces the oldest entry in place, so key 1 becomes 7 and the count stays at two, as the
    // used size of 128 + 16 shows.
    ring.writeFirst(TestItem(8, 7));
    TestItem item;
    ring.readItem(0, item);
    EXPECT_EQ(item.key(), 7u);
    EXPECT_EQ(ring.usedSize(), 128u + 16u);
}

TEST_F(PageTest, SnapshotsTellWhetherANeighbourStillLinks) {
    Page first(&superBlock, &cache), second(&superBlock, &cache);
    first.create(PageType::Media, 1, 64, 0, 0, nullptr);
    second.create(PageType::Media, 2, 64, 1, first.checksum(), nullptr);
    first.setNext(2);
    first.setNextChecksum(second.checksum());
    // Snapshots are taken once the links run both ways: second was created with the number and
    // checksum of first, and first now names those of second.
    PageSnapshot ofFirst(first), ofSecond(second);
    EXPECT_TRUE(ofFirst.isLinkedTo(second));
    EXPECT_TRUE(ofSecond.isLinkedFrom(first));
    EXPECT_FALSE(ofFirst.isUnlinkedFrom(second));

    DebugCapture capture; // the cache reports the re-creation
    second.create(PageType::Media, 2, 64, 1, first.checksum(), nullptr); // a new stamp
    EXPECT_FALSE(ofFirst.isLinkedTo(second));
    // The checksum no longer matches, but the type does, so the page counts neither as linked nor
    // as unlinked. One answer is not the negation of the other.
    EXPECT_FALSE(ofFirst.isUnlinkedFrom(second));
    // With another type in its place, page 2 is clearly no longer the neighbour, and the snapshot
    // reports it as unlinked.
    second.create(PageType::Event, 2, 64, 1, first.checksum(), nullptr);
    EXPECT_TRUE(ofFirst.isUnlinkedFrom(second));
}
