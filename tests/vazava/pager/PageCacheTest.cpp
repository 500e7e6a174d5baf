/*
 * Checks how the page cache shares images between readers and writers of the same page. Readers
 * get one common image, a reader that comes while a writer holds the page gets a private copy, and
 * a writer that comes while readers hold it supersedes their image without changing what they see.
 * Released images stay for reuse up to a limit. The cases follow this through image addresses,
 * reference counts, disk reads and the keys that each page returns.
 */
#include "vazava/pager/PageCache.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/DebugCapture.h"
#include "support/FaultDevice.h"
#include "support/PagerFixture.h"
#include "vazava/pager/MemoryPool.h"
#include "vazava/pager/Page.h"

namespace {

class PageCacheTest : public PagerFixture {
protected:
    void SetUp() override { format(65536, 16); }

    // Page n on disk with one item of the key.
    void writePage(uint32_t n, uint64_t key) {
        // The page is saved and unloaded before the cache is cleared, so the next load has to read
        // the disk instead of finding a released image.
        Page page(&superBlock, &cache);
        page.create(PageType::Event, n, 16, 0, 0, nullptr);
        page.writeItem(0, TestItem(16, key, 1));
        page.setItemCount(1);
        page.save();
        page.unload();
        cache.clear();
    }

    uint64_t firstKey(Page& page) {
        TestItem item;
        page.readFirstItem(item);
        return item.key();
    }
};

} // namespace

TEST_F(PageCacheTest, ReadersShareOneImageAndReuseItAfterRelease) {
    writePage(1, 11);
    Page a(&superBlock, &cache), b(&superBlock, &cache), c(&superBlock, &cache);
    a.loadReadOnly(1);
    b.loadReadOnly(1);
    EXPECT_EQ(a.image(), b.image());
    EXPECT_EQ(cache.activeReferences(1), 2u);
    a.unload();
    b.unload();
    EXPECT_TRUE(cache.isReleased(1));

    // The device is put in place after the first loads, so it counts just the reads for c. Zero
    // reads show that the released image was taken up again.
    FaultDevice device;
    c.loadReadOnly(1);
    EXPECT_EQ(device.readCalls(), 0u);
    EXPECT_EQ(firstKey(c), 11u);
}

TEST_F(PageCacheTest, ReaderOfAWrittenPageGetsAPrivateCopy) {
    writePage(1, 11);
    Page writer(&superBlock, &cache), reader(&superBlock, &cache);
    writer.load(1);
    // The disk still holds key 11, so key 12 in the reader proves that its copy was made from the
    // writer's memory.
    writer.writeItem(0, TestItem(16, 12, 2)); // not saved
    reader.loadReadOnly(1);
    EXPECT_TRUE(reader.isPrivateCopy());
    EXPECT_NE(reader.image(), writer.image());
    EXPECT_EQ(std::memcmp(reader.image(), writer.image(), 65536), 0);
    EXPECT_EQ(firstKey(reader), 12u);

    // A private copy goes straight back to the pool on unload, which adds one free block. The one
    // reference left in the cache belongs to the writer.
    const uint32_t freeBefore = MemoryPool::freeCount(65536);
    reader.unload();
    EXPECT_EQ(MemoryPool::freeCount(65536), freeBefore + 1);
    EXPECT_EQ(cache.activeReferences(1), 1u);
}

TEST_F(PageCacheTest, RecreatedPageKeepsTheOldImageForItsReaders) {
    writePage(1, 11);
    Page reader(&superBlock, &cache), writer(&superBlock, &cache);
    reader.loadReadOnly(1);
    DebugCapture capture;
    // Creating page 1 again while a reader holds it moves the old image aside, and it stays there
    // until that reader lets go.
    writer.create(PageType::Event, 1, 16, 0, 0, nullptr);
    EXPECT_TRUE(capture.contains("PageCache::allocate() OVERWRITE #1"));
    EXPECT_TRUE(cache.isOverwriteCached(1));
    EXPECT_EQ(firstKey(reader), 11u);
    reader.unload();
    EXPECT_TRUE(capture.contains("PageCache::release() OVERWRITE CACHED page #1 released"));
    EXPECT_FALSE(cache.isOverwriteCached(1));
    EXPECT_EQ(cache.activeReferences(1), 1u); // the writer's entry is untouched
}

TEST_F(PageCacheTest, PageSupersededTwiceKeepsEveryImageForItsReaders) {
    writePage(1, 11);
    Page firstReader(&superBlock, &cache), secondReader(&superBlock, &cache);
    Page firstWriter(&superBlock, &cache), secondWriter(&superBlock, &cache);
    DebugCapture capture;
    firstReader.loadReadOnly(1);
    firstWriter.create(PageType::Event, 1, 16, 0, 0, nullptr);
    firstWriter.writeItem(0, TestItem(16, 22, 2));
    firstWriter.setItemCount(1);
    firstWriter.unload(); // its image becomes the shared one for readers
    secondReader.loadReadOnly(1);
    EXPECT_EQ(firstKey(secondReader), 22u);
    secondWriter.create(PageType::Event, 1, 16, 0, 0, nullptr); // superseded a second time
    EXPECT_EQ(cache.supersededCount(1), 2u);

    // Both readers still see their own images, and their releases leave the writer's entry alone.
    EXPECT_EQ(firstKey(firstReader), 11u);
    EXPECT_EQ(firstKey(secondReader), 22u);
    // The newer reader leaves first, so each release has to find the superseded image it belongs
    // to and not just the oldest one.
    secondReader.unload();
    firstReader.unload();
    EXPECT_EQ(cache.supersededCount(1), 0u);
    EXPECT_EQ(cache.activeReferences(1), 1u);
    secondWriter.writeItem(0, TestItem(16, 33, 3));
    EXPECT_EQ(firstKey(secondWriter), 33u);
}

TEST_F(PageCacheTest, KeepsTheLastFiveReleasedImages) {
    for (uint32_t n = 1; n <= 6; ++n) {
        writePage(n, n);
    }
    // Each page goes out of scope at the end of its round and is released in the order 1 to 6. The
    // sixth release pushes out the image of page 1.
    for (uint32_t n = 1; n <= 6; ++n) {
        Page page(&superBlock, &cache);
        page.loadReadOnly(n);
    }
    EXPECT_FALSE(cache.isReleased(1));
    for (uint32_t n = 2; n <= 6; ++n) {
        EXPECT_TRUE(cache.isReleased(n)) << n;
    }
}

TEST_F(PageCacheTest, WriterAttachReadsAFreshCopyAndSupersedesTheShared) {
    writePage(2, 5);
    Page reader(&superBlock, &cache), writer(&superBlock, &cache);
    reader.loadReadOnly(2);
    FaultDevice device;
    writer.load(2);
    // The writer reads the disk although a shared image of the page is in memory, because changing
    // that image would show through to the reader.
    EXPECT_EQ(device.readCalls(), 1u);
    EXPECT_NE(writer.image(), reader.image());
    EXPECT_TRUE(cache.isOverwriteCached(2));
    reader.unload();
    EXPECT_FALSE(cache.isOverwriteCached(2));
}
