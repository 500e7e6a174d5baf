/*
 * Exercises how frames recorded ahead of an event are held on pending pages until a decision
 * commits or drops them. Frames enter through writePreEvent; keepPreEventPage and
 * releasePreEventPage then record what is wanted, and the track's commitBefore enters the kept
 * pages in the super block, where overwrite later takes them out again. The tests follow a page
 * through its entry in pageEntries, the free page count and the track item of the super block.
 * Several of them reopen the file, or let a child process die, to see what really reached the
 * disk.
 */
#include "vazava/PreEventTrack.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <vector>

#include "support/DiskImage.h"
#include "support/StorageFixture.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/Storage.h"

namespace {

// Two frames fill most of a page; the third begins on it and spills into the next one.
constexpr uint32_t FrameLength = 30000;

class PreEventTrackTest : public StorageFixture {
protected:
    // Does not call the base SetUp: the storage comes from this format call, with a fixed 64
    // pages, so that free page counts can be compared exactly.
    void SetUp() override { storage = format(64, TestStorage::FixedSize); }

    // The position is where the frame begins, which need not be the page it ends on. The element
    // is copied out after the write, and its media ID later serves as the key for commitBefore and
    // overwrite.
    struct Written {
        MediaElement element;
        PagePosition position;
    };

    Written write() {
        MediaElement element = frame(0, FrameLength);
        const PagePosition position = storage->writePreEvent(element);
        return {element, position};
    }

    std::vector<Written> writeFrames(int count) {
        std::vector<Written> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(write());
        }
        return out;
    }

    // Closes the storage (flushing it when asked) and opens it again writable.
    bool reopenFixed(bool flush, Storage::StorageOpenParameter parameter) {
        storage->close(flush);
        storage = std::make_unique<TestStorage>(TestStorage::FixedSize);
        // The size must match the 64 pages that SetUp formatted, and it is set before open. The
        // old object was closed first, so two objects do not work on the file at once.
        storage->setStorageSize(8192 + 64ull * PageSize, PageSize);
        return storage->open(file.path().c_str(), true, parameter);
    }

    // Fetched through the storage on each call, because reopenFixed replaces the storage object
    // and a reference kept from before would dangle.
    PreEventTrack& track() { return storage->preEventTrack(); }
    bool hasEntry(uint32_t page) { return track().pageEntries().count(page) != 0; }
};

} // namespace

TEST_F(PreEventTrackTest, ReleasingTheLastFrameOfAnUnwantedPageDropsIt) {
    const std::vector<Written> frames = writeFrames(4);
    const uint32_t first = frames[0].position.number();
    // The rest of the test depends on this layout: frames 0, 1 and 2 begin on the first page,
    // frame 3 on the next.
    ASSERT_EQ(frames[2].position.number(), first);
    ASSERT_NE(frames[3].position.number(), first);
    // Releasing a frame that is not the page's last changes nothing.
    storage->releasePreEventPage(frames[0].element, frames[0].position);
    EXPECT_TRUE(hasEntry(first));
    // Frame 2 is the last one to begin on the page, so its release decides for the whole page.
    // Frame 1 is not released at all, and the page still goes because no frame on it was kept.
    storage->releasePreEventPage(frames[2].element, frames[2].position);
    EXPECT_FALSE(hasEntry(first));
    // The dropped page is not handed back at once but waits in the recycled list, and the next
    // request for a page number gets it first.
    ASSERT_EQ(track().recycledPages().size(), 1u);
    EXPECT_EQ(track().newPageNumber(), first);
    // The next page no longer links back to the dropped one.
    const uint32_t next = frames[3].position.number();
    // The link is held twice, in the pending entry and in the page itself, and both must be
    // cleared. Otherwise the chain would lead to a page that is about to be reused. Zero stands
    // for no previous page.
    EXPECT_EQ(track().pageEntries().at(next).previousPage, 0u);
    EXPECT_EQ(track().currentPage()->previous(), 0u);
}

TEST_F(PreEventTrackTest, KeepingASpillingFrameKeepsTheNextPage) {
    const std::vector<Written> frames = writeFrames(4);
    // Frame 2 begins on the first page and ends on the second. Keeping it settles the first page,
    // as it is the last frame to begin there, and marks the second as kept too, since the frame
    // could not be read without its tail. Frame 3 has had no decision yet.
    storage->keepPreEventPage(frames[2].element, frames[2].position);
    const PreEventPageEntry& entry = track().pageEntries().at(frames[2].position.number());
    EXPECT_TRUE(entry.kept);
    EXPECT_TRUE(entry.settled);
    EXPECT_TRUE(entry.continues);
    EXPECT_TRUE(track().pageEntries().at(frames[3].position.number()).kept);
}

TEST_F(PreEventTrackTest, DroppingTheCurrentPageEmptiesItInPlace) {
    Written only = write();
    const uint32_t page = only.position.number();
    // A copy, so the argument stays valid whatever dropPage does to the map.
    PreEventPageEntry entry = track().pageEntries().at(page);
    track().dropPage(page, entry);
    EXPECT_EQ(track().currentPage()->pageNumber(), page);
    EXPECT_EQ(track().currentPage()->itemCount(), 0u);
    // The page being written is emptied rather than recycled. It keeps its number, and the next
    // frame lands at the very position of the dropped one.
    EXPECT_TRUE(track().recycledPages().empty());
    Written again = write();
    EXPECT_EQ(again.position, only.position);
}

TEST_F(PreEventTrackTest, CommitBeforeTakesTheWantedPagesInOneTransaction) {
    const uint32_t freeBefore = storage->freePageCount();
    const std::vector<Written> frames = writeFrames(7);
    for (const Written& w : frames) {
        storage->keepPreEventPage(w.element, w.position);
    }
    const uint32_t firstPage = frames[0].position.number();
    // Below every kept page's first key: nothing is written.
    track().commitBefore(frames[0].element.mediaID() - 1);
    EXPECT_FALSE(storage->superBlock()->hasTrack(PageType::PreEvent));
    // A pending page still counts as consumable in the allocator. It becomes taken at the commit,
    // which is what lets a crash before it lose nothing but the frames.
    EXPECT_TRUE(storage->freePageAllocator()->consumable(firstPage));

    // The key of the last frame reaches the page still being written, so that page is committed as
    // well and becomes the track's last.
    track().commitBefore(frames.back().element.mediaID());
    TrackListItem item;
    ASSERT_TRUE(storage->superBlock()->findTrack(PageType::PreEvent, item));
    EXPECT_EQ(item.firstPage(), firstPage);
    EXPECT_EQ(item.lastPage(), track().currentPage()->pageNumber());
    for (const Written& w : frames) {
        EXPECT_FALSE(storage->freePageAllocator()->consumable(w.position.number()));
    }
    // The current page holds the end of the last frame.
    std::set<uint32_t> pages{track().currentPage()->pageNumber()};
    for (const Written& w : frames) {
        pages.insert(w.position.number());
    }
    ASSERT_TRUE(reopenFixed(true, Storage::CheckOnly));
    // The set counts each page once, however many frames begin on it. Equality shows that the
    // commit took these pages and no others.
    EXPECT_EQ(storage->freePageCount(), freeBefore - pages.size());
}

TEST_F(PreEventTrackTest, PagesNotCommittedAreFreeAfterACrash) {
    const uint32_t freeBefore = storage->freePageCount();
    // Puts the state before the fork on disk, so that what the child leaves behind differs from it
    // by the child's own writes.
    storage->flushAll();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Frames written and their full pages saved, but nothing committed: then the process dies.
        const std::vector<Written> frames = writeFrames(7);
        for (const Written& w : frames) {
            storage->keepPreEventPage(w.element, w.position);
        }
        // _exit runs no destructors, so nothing is closed or flushed. The exit status carries the
        // result, because a failed expectation in the child would not reach the parent. It also
        // shows that pending pages already lower the free count, although the allocator still has
        // them as consumable.
        _exit(storage->freePageCount() < freeBefore ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The crashed writer's object writes nothing more.
    ASSERT_TRUE(reopenFixed(false, Storage::CorrectAndRecover));
    EXPECT_EQ(storage->freePageCount(), freeBefore);
    EXPECT_FALSE(storage->superBlock()->hasTrack(PageType::PreEvent));
}

TEST_F(PreEventTrackTest, OverwriteFreesCommittedPagesBeforeTheKey) {
    const std::vector<Written> frames = writeFrames(7);
    for (const Written& w : frames) {
        storage->keepPreEventPage(w.element, w.position);
    }
    track().commitBefore(frames.back().element.mediaID());
    ASSERT_TRUE(reopenFixed(true, Storage::CheckOnly));
    // Counted after the reopening, when the committed pages are already taken; the overwrite can
    // then be measured alone.
    const uint32_t freeBefore = storage->freePageCount();
    // Frames 0 to 2 begin on the first page, frame 3 on the second: the first page goes.
    track().overwrite(frames[3].element.mediaID());
    TrackListItem item;
    ASSERT_TRUE(storage->superBlock()->findTrack(PageType::PreEvent, item));
    EXPECT_EQ(item.firstPage(), frames[3].position.number());
    EXPECT_EQ(storage->freePageCount(), freeBefore + 1);
}

TEST_F(PreEventTrackTest, OverwritingEverythingFreesTheCommittedPagesUpToThePageStillWritten) {
    const std::vector<Written> frames = writeFrames(7);
    for (const Written& w : frames) {
        storage->keepPreEventPage(w.element, w.position);
    }
    track().commitBefore(frames.back().element.mediaID());
    const uint32_t current = track().currentPage()->pageNumber();
    ASSERT_TRUE(hasEntry(current));
    std::set<uint32_t> full;
    for (const Written& w : frames) {
        full.insert(w.position.number());
    }
    // Does nothing when the last frame spilled and no frame begins on the current page.
    full.erase(current);
    const uint32_t freeBefore = storage->freePageCount();
    // The largest possible key lies above every media ID, so the key spares no page. What spares
    // the current one is that it is still being written.
    track().overwrite(~0ULL);
    // The full pages go; the page still written stays, first and last.
    EXPECT_EQ(storage->freePageCount(), freeBefore + full.size());
    TrackListItem item;
    ASSERT_TRUE(storage->superBlock()->findTrack(PageType::PreEvent, item));
    EXPECT_EQ(item.firstPage(), current);
    EXPECT_EQ(item.lastPage(), current);
    EXPECT_EQ(track().currentPage()->previous(), 0u);
    EXPECT_EQ(track().pageEntries().at(current).previousPage, 0u);
    ASSERT_TRUE(reopenFixed(true, Storage::CheckOnly));
    EXPECT_EQ(checkConsistent(*storage).tracks.at(PageType::PreEvent), std::vector<uint32_t>{current});
}

TEST_F(PreEventTrackTest, OverwritingEveryCommittedPageLetsThePendingPageBeginTheTrackAgain) {
    // Frames 0 and 1 wanted, frame 2 (spilling into the next page) not: only the first page is committed.
    const std::vector<Written> frames = writeFrames(3);
    const uint32_t first = frames[0].position.number();
    storage->keepPreEventPage(frames[0].element, frames[0].position);
    storage->keepPreEventPage(frames[1].element, frames[1].position);
    // The page is settled by its last frame, but the earlier keeps outweigh this release and it is
    // committed all the same.
    storage->releasePreEventPage(frames[2].element, frames[2].position);
    track().commitBefore(frames[1].element.mediaID());
    track().commitBefore(frames[1].element.mediaID()); // the settled page leaves the pending ones
    ASSERT_FALSE(hasEntry(first));
    const uint32_t pending = track().currentPage()->pageNumber();
    // The pending page still links to the first one, which has left the pending entries but is now
    // part of the committed track.
    ASSERT_EQ(track().pageEntries().at(pending).previousPage, first);
    const uint32_t freeBefore = storage->freePageCount();

    track().overwrite(~0ULL);
    EXPECT_EQ(storage->freePageCount(), freeBefore + 1);
    // The single committed page was the whole track, so its item disappears from the super block.
    // The pending page then has nothing to link back to and can begin a new chain.
    EXPECT_FALSE(storage->superBlock()->hasTrack(PageType::PreEvent));
    EXPECT_EQ(track().currentPage()->previous(), 0u);
    EXPECT_EQ(track().pageEntries().at(pending).previousPage, 0u);

    // Frames wanted later commit the pending page as the track's new first page.
    const std::vector<Written> later = writeFrames(2);
    for (const Written& w : later) {
        storage->keepPreEventPage(w.element, w.position);
    }
    track().commitBefore(later.back().element.mediaID());
    ASSERT_TRUE(reopenFixed(true, Storage::CheckOnly));
    const std::vector<uint32_t> chain = checkConsistent(*storage).tracks.at(PageType::PreEvent);
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front(), pending);
    // The pending page's frames read back from the file.
    EXPECT_EQ(storedPayload(later.back().position, FrameLength),
              std::vector<uint8_t>(later.back().element.payload(), later.back().element.payload() + FrameLength));
}
