/*
 * Covers how a track places records on linked 64 KiB pages and how it reads them back. Event
 * tracks hold 64-byte records, while the media track holds a 64-byte header followed by a payload
 * that may run into the next page. Reading comes in two forms: the track's own cursor, which
 * reports a status, and calls on a page and position that the caller owns. Some tests change
 * stored pages behind a reader to see the step refused, so the new image must be saved before that
 * step.
 */
#include "vazava/Track.h"

#include <gtest/gtest.h>

#include <random>

#include "support/DebugCapture.h"
#include "support/FaultDevice.h"
#include "support/StorageFixture.h"
#include "vazava/VazavaException.h"
#include "vazava/util/TrackIterator.h"

namespace {
class TrackTest : public StorageFixture {};
} // namespace

TEST_F(TrackTest, FirstWriteStartsTheChain) {
    Track& events = storage->addTrack(PageType::Event, 64);
    EXPECT_TRUE(events.isEmpty());
    const PagePosition position = events.write(event(1));
    EXPECT_EQ(position, PagePosition(1, 128));
    Page* page = events.currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->previous(), 0u);
    EXPECT_EQ(page->previousChecksum(), 0u);
    EXPECT_EQ(page->firstItemID(), 1u);
    EXPECT_EQ(page->elementMask(), event(1).mask().getFlags());
    EXPECT_FALSE(events.isEmpty());
    EXPECT_TRUE(storage->hasTrack(PageType::Event));
}

TEST_F(TrackTest, FullPagesLinkToTheirSuccessorOnDisk) {
    Track& events = storage->addTrack(PageType::Event, 64);
    // 3 * 1022 events fill three pages to the last byte, and no fourth page is begun.
    for (uint64_t key = 1; key <= 3 * EventsPerPage; ++key) {
        events.write(event(key));
    }
    storage->close(true);
    for (uint32_t page = 1; page <= 3; ++page) {
        // The numbers are byte offsets into the header: 20 is the item count, 8 and 12 are the
        // previous and next page, and 60, 64 and 68 are the checksums of the page itself, its
        // previous and its next page.
        EXPECT_EQ(headerWord(page, 20), EventsPerPage) << page;
        EXPECT_EQ(headerWord(page, 76), headerWord(1, 76)) << "super checksum of " << page;
        if (page > 1) {
            EXPECT_EQ(headerWord(page, 8), page - 1);
            EXPECT_EQ(headerWord(page, 64), headerWord(page - 1, 60));
            EXPECT_EQ(headerWord(page - 1, 12), page);
            EXPECT_EQ(headerWord(page - 1, 68), headerWord(page, 60));
        }
    }
    SuperBlock onDisk;
    // Loads the superblock from the file, so the check does not rest on what the closed storage
    // still holds.
    onDisk.load(file.handle(), 0, 512);
    TrackListItem item;
    ASSERT_TRUE(onDisk.findTrack(PageType::Event, item));
    EXPECT_EQ(item.firstPage(), 1u);
    EXPECT_EQ(item.lastPage(), 3u);
    EXPECT_EQ(item.firstPageChecksum(), headerWord(1, 60));
    EXPECT_EQ(item.lastPageChecksum(), headerWord(3, 60));
}

TEST_F(TrackTest, HeaderThatDoesNotFitGoesWholeToTheNextPage) {
    Track& media = storage->mediaTrack();
    // The first frame leaves 40 bytes: too few for the next record.
    const uint32_t first = PageSize - 128 - 64 - 40;
    media.write(frame(1, first));
    const PagePosition position = media.write(frame(2, 100));
    EXPECT_EQ(position, PagePosition(2, 128));
    storage->close(true);
    EXPECT_EQ(headerWord(1, 20), 1u);
    EXPECT_EQ(headerWord(2, 24), 128u);
}

TEST_F(TrackTest, PayloadSpillsIntoTheNextPage) {
    Track& media = storage->mediaTrack();
    media.write(frame(1, 30000));
    // The second record ends at 30256: 35280 bytes of its payload fill page 1, 4720 go to page 2.
    const PagePosition position = media.write(frame(2, 40000));
    EXPECT_EQ(position, PagePosition(1, 128 + 64 + 30000));
    Page* page = media.currentPage();
    ASSERT_EQ(page->pageNumber(), 2u);
    // Readers find the first header behind the spilled bytes, at 4848. The count stays 0, since a
    // record belongs to the page that holds its header.
    EXPECT_EQ(page->firstItemOffset(), 128u + 4720u);
    EXPECT_EQ(page->itemCount(), 0u);
    EXPECT_FALSE(media.isEmpty()); // an empty last page behind another one

    // Page 2 already exists at this point; its basis is stamped only when the first element begins
    // on it.
    storage->setTimeStampBasis(4321);
    const PagePosition third = media.write(frame(3, 500));
    EXPECT_EQ(third, PagePosition(2, 128 + 4720));
    EXPECT_EQ(page->firstItemID(), 3u);
    EXPECT_EQ(page->timeStampBasis(), 4321u);
    storage->close(true);
    EXPECT_EQ(headerWord(1, 20), 2u);
    const MediaElement expected = frame(2, 40000);
    EXPECT_EQ(storedPayload(position, 40000), std::vector<uint8_t>(expected.payload(), expected.payload() + 40000));
}

TEST_F(TrackTest, ElementsThatCannotBeStoredAreRefusedWhole) {
    Track& media = storage->mediaTrack();
    // A payload as large as a page cannot fit beside the headers. The track must still be empty
    // afterwards, so the refusal may leave no page or partial record behind.
    EXPECT_THROW(media.write(frame(1, PageSize)), VazavaException);
    EXPECT_TRUE(media.isEmpty());
    RecordTrack unbound(PageType::Event, 64);
    EXPECT_THROW(unbound.write(event(1)), VazavaException);
}

TEST_F(TrackTest, FramesOfManySizesReadBackByteExactAfterReopen) {
    std::mt19937 random(20240501);
    std::uniform_int_distribution<uint32_t> size(50, PageSize - 256);
    std::vector<std::pair<PagePosition, uint32_t>> written;
    {
        Track& media = storage->mediaTrack();
        for (uint64_t key = 1; key <= 60; ++key) {
            // Every fifth frame may have up to 65280 bytes and the others up to 3264, so records
            // that cross pages and pages with many records can both occur.
            const uint32_t length = key % 5 == 0 ? size(random) : size(random) / 20;
            written.emplace_back(media.write(frame(key, length, key % 3 == 0 ? 1 : 0)), length);
        }
    }
    reopen(true, {});
    {
        Track& media = storage->mediaTrack();
        for (uint64_t key = 61; key <= 80; ++key) { // appending goes on behind the last payload
            const uint32_t length = size(random) / 10;
            written.emplace_back(media.write(frame(key, length)), length);
        }
    }
    reopen(false, {});

    MediaTrackIterator iterator(storage.get(), PageType::Media);
    iterator.first();
    uint64_t key = 1;
    for (; iterator.isValid(); iterator.next(), ++key) {
        // Guards the index below in case the iterator yields more records than were written.
        ASSERT_LE(key, written.size());
        MediaElement read;
        ASSERT_TRUE(iterator.read(read));
        const auto& [position, length] = written[key - 1];
        EXPECT_EQ(iterator.position(), position) << key;
        EXPECT_EQ(read.mediaID(), key);
        EXPECT_EQ(read.payloadSize(), length);
        EXPECT_EQ(read.mediaType(), key % 3 == 0 && key <= 60 ? 1 : 0);
        EXPECT_EQ(read.timeStamp(), key * 3000);
        const MediaElement expected = frame(key, length);
        ASSERT_EQ(storedPayload(position, length),
                  std::vector<uint8_t>(expected.payload(), expected.payload() + length))
            << key;
    }
    // Ends at 81 when all 80 frames were visited.
    EXPECT_EQ(key, written.size() + 1);
}

TEST_F(TrackTest, CursorEndOfAnUnwrittenTrackNeedsNoRead) {
    Track& events = storage->addTrack(PageType::Event, 64);
    for (uint64_t key = 1; key <= 5; ++key) {
        events.write(event(key));
    }
    reopen(false, {{PageType::Event, 64}});
    Track& reader = storage->trackOf(PageType::Event);
    ASSERT_TRUE(reader.seekToPageLast());
    // Installed after the seek, so reads needed to load the page are not counted.
    FaultDevice device;
    EventElement read;
    int32_t status = 0;
    EXPECT_FALSE(reader.next(read, status));
    EXPECT_EQ(status, TrackEnd);
    EXPECT_EQ(device.readCalls(), 0u);
    // The failed next() left the cursor on element 5, so one step back gives 4.
    ASSERT_TRUE(reader.previous(read, status));
    EXPECT_EQ(read.mediaID(), 4u);
}

TEST_F(TrackTest, ReaderOfTheWritersPageSeesNewElementsOnReload) {
    Track& writer = storage->addTrack(PageType::Event, 64);
    writer.write(event(1));
    writer.write(event(2));
    RecordTrack reader(PageType::Event, 64);
    reader.init(storage.get(), false, 1);
    // The reader has its own copy of page 1, so new elements show up only once next() loads the
    // page again.
    ASSERT_TRUE(reader.currentPage()->isPrivateCopy());
    ASSERT_TRUE(reader.seek(PagePosition(1, 128)));
    EventElement read;
    int32_t status = 0;
    ASSERT_TRUE(reader.next(read, status));
    EXPECT_FALSE(reader.next(read, status));
    EXPECT_EQ(status, TrackEnd);

    writer.write(event(3));
    ASSERT_TRUE(reader.next(read, status));
    EXPECT_EQ(read.mediaID(), 3u);
    // Page 1 ends with key 1022, so keys 1023 and 1024 lie on page 2.
    for (uint64_t key = 4; key <= EventsPerPage + 2; ++key) { // onto a second page
        writer.write(event(key));
    }
    uint64_t last = 3;
    while (reader.next(read, status)) {
        // Counting along shows that no key is skipped or repeated at the page change.
        EXPECT_EQ(read.mediaID(), ++last);
    }
    EXPECT_EQ(last, EventsPerPage + 2);
    EXPECT_EQ(reader.position().number(), 2u);
    reader.close(false);
}

TEST_F(TrackTest, ReaderNoticesANextPageOverwrittenUnderIt) {
    Track& writer = storage->addTrack(PageType::Event, 64);
    for (uint64_t key = 1; key <= EventsPerPage + 3; ++key) {
        writer.write(event(key));
    }
    storage->flushAll();
    RecordTrack reader(PageType::Event, 64);
    reader.init(storage.get(), false, 2);
    // Stands on the last element of page 1, at offset 65472, so the next step must enter page 2.
    ASSERT_TRUE(reader.seek(PagePosition(1, 128 + (EventsPerPage - 1) * 64)));

    Page reused(storage->superBlock(), storage->pageCache()); // page 2 is given to a new chain
    DebugCapture capture;
    reused.create(PageType::Event, 2, 64, 0, 0, nullptr);
    reused.save();
    EventElement read;
    int32_t status = 0;
    EXPECT_FALSE(reader.next(read, status));
    EXPECT_EQ(status, TrackInvalid);
    EXPECT_TRUE(capture.contains("Track::next() FAILED 2. OVERWRITTEN"));
    EXPECT_EQ(reader.position().number(), 1u); // the cursor stays where it was
    reader.close(false);
}

TEST_F(TrackTest, KeysAtAPageBoundaryMayRepeatButNotFall) {
    Track& writer = storage->addTrack(PageType::Event, 64);
    for (uint64_t i = 0; i < EventsPerPage; ++i) {
        writer.write(event(10));
    }
    writer.write(event(10)); // equal key on the next page
    writer.flush();
    RecordTrack reader(PageType::Event, 64);
    reader.init(storage.get(), false, 2);
    Page page(storage->superBlock(), storage->pageCache());
    PagePosition position(1, 128 + (EventsPerPage - 1) * 64);
    EventElement read;
    ASSERT_TRUE(reader.readAt(page, position, read));
    EXPECT_TRUE(reader.next(page, position, read));
    EXPECT_EQ(position, PagePosition(2, 128));
    EXPECT_TRUE(reader.previous(page, position, read));

    // A following page that starts below the key the page ends with was overwritten.
    Page second(storage->superBlock(), storage->pageCache());
    second.load(2);
    // 9 is below the 10 that page 1 ends with, so this page can no longer pass as its successor.
    second.setFirstItemID(9);
    second.save();
    second.unload();
    position = PagePosition(1, 128 + (EventsPerPage - 1) * 64);
    // Drops the image that the earlier steps left in the caller's page, so the step starts from
    // the position alone.
    page.unload();
    DebugCapture capture;
    EXPECT_FALSE(reader.next(page, position, read));
    EXPECT_TRUE(capture.contains("Track::next() FAILED. OVERWRITTEN"));
    reader.close(false);
}

TEST_F(TrackTest, CursorBackStepComparesKeysOnlyWithinOneLinkTag) {
    Track& writer = storage->addTrack(PageType::Event, 64);
    for (uint64_t i = 0; i < EventsPerPage; ++i) {
        writer.write(event(20));
    }
    writer.write(event(5)); // smaller than the previous page's last key
    storage->close(true);
    file.patch(4096 + 80, {1}); // page 1 belongs to another section than page 2
    reopen(false, {{PageType::Event, 64}});
    Track& reader = storage->trackOf(PageType::Event);
    ASSERT_TRUE(reader.seekToPageFirst());
    EventElement read;
    int32_t status = 0;
    // Going back from 5 to a larger 20 would count as overwritten within one section, but with
    // different tags the cursor takes the step.
    EXPECT_TRUE(reader.previous(read, status));
    EXPECT_EQ(read.mediaID(), 20u);

    Page page(storage->superBlock(), storage->pageCache());
    PagePosition position(2, 128);
    ASSERT_TRUE(reader.readAt(page, position, read));
    // The form with a caller's page refuses the same step between the same two pages.
    EXPECT_FALSE(reader.previous(page, position, read));
}

TEST_F(TrackTest, CloseWithoutAPageIsDone) {
    RecordTrack track(PageType::Event, 64);
    EXPECT_TRUE(track.close(true));
    // Page 0 stands for no page, so the track is bound to the storage but still empty.
    track.init(storage.get(), true, 0);
    EXPECT_TRUE(track.isEmpty());
    EXPECT_TRUE(track.close(true));
}

TEST_F(TrackTest, ReadOnlyTrackRefusesWrites) {
    Track& events = storage->addTrack(PageType::Event, 64);
    events.write(event(1));
    RecordTrack reader(PageType::Event, 64);
    // The second argument decides whether the track may write; false makes write() throw.
    reader.init(storage.get(), false, 1);
    EXPECT_THROW(reader.write(event(2)), VazavaException);
    reader.close(false);
}
