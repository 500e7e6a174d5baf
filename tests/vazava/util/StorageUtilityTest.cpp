/*
 * Exercises page loading, page links, blanking and item positions in a storage fixture, together
 * with the helpers that walk a track and search a page. Tests write numbered events or media
 * frames through a track, flush them, and then ask a StorageUtility built on the same storage. The
 * track list in the super block and the stamps in the page headers have to agree. Some tests break
 * that agreement on purpose, to see which mismatch throws, which is logged and which is only
 * answered with false.
 */
#include "vazava/util/StorageUtility.h"

#include <gtest/gtest.h>

#include "support/DebugCapture.h"
#include "support/FaultDevice.h"
#include "support/StorageFixture.h"
#include "vazava/VazavaException.h"
#include "vazava/util/PageItemFinder.h"
#include "vazava/util/TrackIterator.h"

namespace {
class StorageUtilityTest : public StorageFixture {
protected:
    // Keys run from 1 to count, so the media ID read back tells an event's place in the track. The
    // flush comes last because the tests go on to read headers and load pages from the storage.
    void writeEvents(uint64_t count) {
        Track& events = storage->addTrack(PageType::Event, 64);
        for (uint64_t key = 1; key <= count; ++key) {
            events.write(event(key));
        }
        storage->flushAll();
    }

    // Gives the code of a thrown VazavaException for comparison. 0 stands for no throw; an
    // exception of another type passes through and fails the test.
    int32_t codeOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const VazavaException& e) {
            return e.getCode();
        }
        return 0;
    }
};
} // namespace

TEST_F(StorageUtilityTest, EmptinessOfTracks) {
    StorageUtility utility(storage.get());
    EXPECT_TRUE(utility.isEmpty(PageType::Event)); // not listed
    writeEvents(EventsPerPage + 1);
    // Made after the writes, so that its read count covers the isEmpty call alone.
    FaultDevice device;
    EXPECT_FALSE(utility.isEmpty(PageType::Event)); // two pages: no read needed
    EXPECT_EQ(device.readCalls(), 0u);
}

TEST_F(StorageUtilityTest, EmptinessOfASinglePageAgainstTheList) {
    writeEvents(1);
    StorageUtility utility(storage.get());
    EXPECT_FALSE(utility.isEmpty(PageType::Event));
    // Page 1 is both ends of the track, so both list entries get the wrong stamp. A single page
    // has to be loaded to see whether it holds items, and that load is what meets the mismatch.
    storage->superBlock()->updateTrackLast(PageType::Event, 1, 12345); // a stamp the page does not carry
    storage->superBlock()->updateTrackFirst(PageType::Event, 1, 12345);
    DebugCapture capture;
    EXPECT_EQ(codeOf([&] { utility.isEmpty(PageType::Event); }), VazavaException::PageLoadError);
    EXPECT_TRUE(capture.contains("PageType : EVNT Type : EVNT"));
}

TEST_F(StorageUtilityTest, FirstAndLastItemsAndPositions) {
    writeEvents(EventsPerPage + 3);
    StorageUtility utility(storage.get());
    EventElement element;
    ASSERT_TRUE(utility.readFirstItem(PageType::Event, element));
    EXPECT_EQ(element.mediaID(), 1u);
    ASSERT_TRUE(utility.readLastItem(PageType::Event, element));
    EXPECT_EQ(element.mediaID(), EventsPerPage + 3);
    EXPECT_EQ(utility.firstPosition(PageType::Event), PagePosition(1, 128));
    // Page 1 is full, so three events fall on page 2 at 128, 192 and 256; the last one starts at
    // 128 + 2 * 64.
    EXPECT_EQ(utility.lastPosition(PageType::Event), PagePosition(2, 128 + 2 * 64));
    EXPECT_EQ(utility.nextPosition(PagePosition(1, 128), nullptr), PagePosition(1, 192));
    // The last slot of page 1 has no neighbour on its own page, so the step goes to the first item
    // of page 2.
    EXPECT_EQ(utility.nextPosition(PagePosition(1, 128 + (EventsPerPage - 1) * 64), nullptr), PagePosition(2, 128));
}

TEST_F(StorageUtilityTest, LastItemOfAnEmptyLastPageIsOnThePageBefore) {
    Track& media = storage->mediaTrack();
    media.write(frame(1, 30000));
    // Frame 2 starts at 128 + 64 + 30000 = 30192 and needs 64 + 40000 bytes, which ends at 70256.
    // That is 4720 bytes past 65536, and those bytes continue on page 2 behind its 128-byte
    // header.
    media.write(frame(2, 40000)); // spills: page 2 holds only the rest of frame 2
    storage->flushAll();
    StorageUtility utility(storage.get());
    MediaElement element;
    ASSERT_TRUE(utility.readLastItem(PageType::Media, element));
    EXPECT_EQ(element.mediaID(), 2u);
    EXPECT_EQ(utility.lastPosition(PageType::Media), PagePosition(1, 128 + 64 + 30000));
    // Media items differ in length, so the step to the next one is given an element to read into,
    // where the event steps above pass null.
    MediaElement scratch;
    EXPECT_EQ(utility.nextPosition(PagePosition(1, 128), &scratch), PagePosition(1, 128 + 64 + 30000));
    // Stepping past the last frame still gives a position: the place behind the spilled rest, 128
    // + 4720 on page 2, where no item has been written.
    EXPECT_EQ(utility.nextPosition(PagePosition(1, 128 + 64 + 30000), &scratch), PagePosition(2, 128 + 4720));
}

TEST_F(StorageUtilityTest, LastPositionOfASingleEmptyPageIsNone) {
    Track& events = storage->addTrack(PageType::Event, 64);
    events.advanceWritePage(); // a first page without items
    storage->flushAll();
    // Lists the page as the track's last with the stamp it carries after the flush. With another
    // stamp the load would fail with PageLoadError instead of finding the page empty.
    storage->superBlock()->updateTrackLast(PageType::Event, 1, events.currentPage()->checksum());
    StorageUtility utility(storage.get());
    EXPECT_EQ(utility.lastPosition(PageType::Event), PagePosition());
    EXPECT_TRUE(utility.isEmpty(PageType::Event));
}

TEST_F(StorageUtilityTest, PageLoadsCheckTypeStampAndStorage) {
    writeEvents(3);
    StorageUtility utility(storage.get());
    Page page;
    // The stamp is the header word at byte 60 of page 1. Three events fit on one page, so page 1
    // is the whole track.
    const uint32_t stamp = storage->superBlock()->trackLastPage(PageType::Event) ? headerWord(1, 60) : 0;
    EXPECT_NO_THROW(utility.loadPage(page, PageType::Event, 1, stamp, true));
    EXPECT_EQ(codeOf([&] { utility.loadPage(page, PageType::Event, 1, stamp + 1, true); }), VazavaException::PageLoadError);
    EXPECT_EQ(codeOf([&] { utility.loadPage(page, PageType::Media, 1, stamp, true); }), VazavaException::PageLoadError);
    // The first load succeeded with this same Page object, so this shows that a failed load leaves
    // no earlier image behind.
    EXPECT_FALSE(page.hasImage());
}

TEST_F(StorageUtilityTest, NextPageWithARewrittenStampIsAcceptedAfterTheLogLine) {
    writeEvents(EventsPerPage + 1);
    // Changes the stamp of page 2 through a separate Page object. The test leaves page 1 alone, so
    // its link forward no longer agrees with what page 2 carries.
    Page second(storage->superBlock(), storage->pageCache());
    second.load(2);
    second.setChecksum(777);
    second.save();
    second.unload();
    StorageUtility utility(storage.get());
    Page page;
    utility.loadFirstPage(page, PageType::Event);
    DebugCapture capture;
    EXPECT_NO_THROW(utility.loadNextPage(page));
    // The same object now holds page 2, which makes it the starting point for the step backward.
    EXPECT_EQ(page.pageNumber(), 2u);
    EXPECT_TRUE(capture.contains("StorageUtility::loadNextPage"));
    // Backward, the stamp is part of the link.
    EXPECT_EQ(codeOf([&] { utility.loadPreviousPage(page); }), VazavaException::PageLinkError);
}

// The read calls answer true or false where the load calls throw, so a caller has to check the
// result before using the page.
TEST_F(StorageUtilityTest, HeaderReadsReportMismatchByTheirAnswer) {
    writeEvents(2);
    StorageUtility utility(storage.get());
    Page page;
    EXPECT_TRUE(utility.readFirstPage(page, PageType::Event));
    EXPECT_TRUE(page.hasPrivateBuffer());
    // No media was written here, and that gives false, not an exception.
    EXPECT_FALSE(utility.readLastPage(page, PageType::Media));
    utility.unlinkNext(page);
    utility.unlinkPrevious(page);
    EXPECT_EQ(page.next(), 0u);
}

// Pages count from 1 and start behind the first 4096 bytes of the file, so page 3 begins at 4096 +
// 2 * PageSize. Its first four bytes are the type tag and the word at byte 60 is the stamp;
// clearing the page resets both.
TEST_F(StorageUtilityTest, BlankPages) {
    StorageUtility utility(storage.get());
    utility.writeEmptyPage(PageType::Journal, 3, 0, 0xABCD);
    EXPECT_EQ(file.bytes(4096 + 2 * PageSize, 4), std::vector<uint8_t>({'J', 'N', 'A', 'L'}));
    EXPECT_EQ(headerWord(3, 60), 0xABCDu);
    utility.clearPage(3);
    EXPECT_EQ(file.bytes(4096 + 2 * PageSize, 4), std::vector<uint8_t>({'N', 'U', 'L', 'L'}));
    EXPECT_EQ(headerWord(3, 60), 0u);
}

TEST_F(StorageUtilityTest, IteratorsWalkBothWays) {
    // Two full pages and five more events make the walk cross two page borders in each direction.
    writeEvents(2 * EventsPerPage + 5);
    TrackIterator iterator(storage.get(), PageType::Event);
    uint64_t expected = 1;
    EventElement element;
    for (iterator.first(); iterator.isValid(); iterator.next()) {
        ASSERT_TRUE(iterator.read(element));
        ASSERT_EQ(element.mediaID(), expected++);
    }
    // The counter ends one past the last key, 2 * EventsPerPage + 5. The backward loop relies on
    // this, as it decrements before it compares, and so it finishes at 1.
    EXPECT_EQ(expected, 2 * EventsPerPage + 6);
    for (iterator.last(); iterator.isValid(); iterator.previous()) {
        ASSERT_TRUE(iterator.read(element));
        ASSERT_EQ(element.mediaID(), --expected);
    }
    EXPECT_EQ(expected, 1u);

    TrackIterator unlisted(storage.get(), PageType::Data);
    unlisted.first();
    EXPECT_FALSE(unlisted.isValid());
    TrackIterator foreign(storage.get(), PageType::Media);
    // The position does exist, but its page is of another type than the iterator's track, so the
    // seek leaves the iterator invalid.
    foreign.seek(PagePosition(1, 128)); // an event page
    EXPECT_FALSE(foreign.isValid());
}

TEST_F(StorageUtilityTest, FinderLooksUpKeysInAPage) {
    Track& events = storage->addTrack(PageType::Event, 64);
    // The six items lie 64 bytes apart from offset 128: key 10 at 128, the three 20s at 192, 256
    // and 320, 30 at 384 and 40 at 448. They are searched in the track's current page without a
    // flush.
    for (uint64_t key : {10u, 20u, 20u, 20u, 30u, 40u}) {
        events.write(event(key));
    }
    PageItemFinder finder(events.currentPage());
    EventElement scratch;
    uint32_t offset = 0;
    ASSERT_TRUE(finder.findAtOrBefore(20, scratch, &offset));
    EXPECT_EQ(offset, 128u + 3 * 64); // the last of the equal keys
    ASSERT_TRUE(finder.findAtOrAfter(20, scratch, &offset));
    // Just the key is compared here, so the test does not fix which of the three equal items is
    // found.
    EXPECT_EQ(scratch.mediaID(), 20u);
    ASSERT_TRUE(finder.findAtOrBefore(35, scratch, &offset));
    EXPECT_EQ(scratch.mediaID(), 30u);
    ASSERT_TRUE(finder.findAtOrAfter(35, scratch, &offset));
    EXPECT_EQ(scratch.mediaID(), 40u);
    // 5 lies below the smallest key and 41 above the largest, so neither search has an item to
    // give.
    EXPECT_FALSE(finder.findAtOrBefore(5, scratch, &offset));
    EXPECT_FALSE(finder.findAtOrAfter(41, scratch, &offset));
    ASSERT_TRUE(finder.findAtOrAfter(0, scratch, &offset));
    EXPECT_EQ(offset, 128u);
}
