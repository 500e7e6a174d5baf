/*
 * Damages a storage, or leaves it as a crashed writer would, and checks what opening it again
 * does. The usual path is to write with the fixture, close or reopen, and compare tracks,
 * timeline, free pages and log lines with what was noted before. The open mode decides the
 * outcome: one test expects Storage::Correct to leave unindexed frames alone and
 * Storage::CorrectAndRecover to add them to the timeline. A DebugCapture is created just before
 * the open whose messages matter. Other tests patch bytes straight into the closed file.
 */
#include <gtest/gtest.h>

#include <list>

#include "support/DebugCapture.h"
#include "support/DiskImage.h"
#include "support/RecordingWriter.h"
#include "support/StorageFixture.h"
#include "vazava/DataElement.h"
#include "vazava/TextInElement.h"
#include "vazava/pager/Page.h"
#include "vazava/util/StorageMigrator.h"
#include "vazava/util/StorageUtility.h"

namespace {

// High byte first, as the patched super block fields need: 2 becomes 00 00 00 02.
std::vector<uint8_t> be32(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

// Low byte first, as the patched page contents need: 2 becomes 02 00 00 00.
std::vector<uint8_t> le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

class StorageCorrectionTest : public StorageFixture {
protected:
    const DateTime Start = DateTime(2024, 5, 1, 10, 0, 0, 0);

    TextInElement text(const char* line) {
        TextInElement element;
        element.setText(line);
        element.setDateTime(Start);
        element.setChannelMask(BitMask32(1));
        return element;
    }

    DataElement data() {
        DataElement element;
        element.setDateTime(Start);
        element.setDataWord(3);
        return element;
    }

    // Media frames written after the recording without their timeline elements, as a crash leaves them.
    std::vector<uint64_t> writeUnindexed(uint32_t count, uint32_t length = 300) {
        std::vector<uint64_t> ids;
        for (uint32_t i = 0; i < count; ++i) {
            Frame frame;
            frame.time = Start.addSeconds(10);
            frame.sequence = static_cast<uint16_t>(i);
            // The element is given a pointer to these bytes, so they are kept in the fixture and
            // not in a local vector.
            std::vector<uint8_t>& bytes = _bytes.emplace_back(length, static_cast<uint8_t>(i));
            MediaElement media;
            media.setMediaType(0);
            media.setSequence(frame.sequence);
            media.setStreamID(frame.stream);
            media.setChannelMask(BitMask32(1));
            media.setDateTime(frame.time);
            media.setPayloadLength(static_cast<uint32_t>(bytes.size()));
            media.setPayload(bytes.data());
            storage->writeMedia(media);
            // The storage assigns the ID while writing, so it can be read only after writeMedia().
            ids.push_back(media.mediaID());
        }
        storage->mediaTrack().flush();
        return ids;
    }

    std::vector<uint64_t> timelineIDs() {
        std::vector<uint64_t> ids;
        for (const TimelineElement& element : storedTimeline(*storage)) {
            ids.push_back(element.mediaId());
        }
        return ids;
    }

    // A track that is not listed fails the expectation but does not end the function, so the
    // caller goes on with the values of an empty item.
    uint32_t trackPage(const PageType& type, bool first) {
        TrackListItem item;
        EXPECT_TRUE(storage->superBlock()->findTrack(type, item));
        return first ? item.firstPage() : item.lastPage();
    }

    // Page numbers start at 1, and page 1 begins 4096 bytes into the file; page 3 is at 4096 + 2 *
    // PageSize. Page 0 must not be passed, since page - 1 would wrap around. The product is
    // computed in 64 bits.
    static uint64_t pageStart(uint32_t page) { return 4096 + uint64_t{page - 1} * PageSize; }

    // A list, because adding an element does not move the earlier ones, so references and payload
    // pointers into them stay valid.
    std::list<std::vector<uint8_t>> _bytes;
};

} // namespace

TEST_F(StorageCorrectionTest, StorageWithoutRecordedElementsLosesItsDataTracksButTextInCounts) {
    struct Case {
        const char* name;
        bool withText;
        bool eventsKept;
    };
    // Events alone do not count as recorded data, so the correction drops their track and logs the
    // storage as empty. One text-in line is enough to keep both tracks.
    for (const Case& c : {Case{"events only", false, false}, Case{"events and text-in", true, true}}) {
        SCOPED_TRACE(c.name);
        storage = format();
        if (c.withText) {
            TextInElement line = text("DOOR OPEN");
            storage->writeTextIn(line);
        }
        EventElement alarm = event(3);
        storage->writeEvent(alarm, true);
        storage->flushAll();
        DebugCapture log;
        reopen(true, {}, Storage::Correct);
        EXPECT_EQ(log.contains("[CORRECTION] empty"), !c.eventsKept);
        EXPECT_EQ(storage->superBlock()->hasTrack(PageType::Event), c.eventsKept);
        EXPECT_EQ(storage->superBlock()->hasTrack(PageType::TextIn), c.withText);
    }
}

TEST_F(StorageCorrectionTest, RecoveryIndexesTheFramesBehindTheTimelineOnlyWhenAsked) {
    RecordingWriter writer(*storage);
    writer.writeGroups(Start, 3, 4);
    storage->flushAll();
    const std::vector<uint64_t> indexed = timelineIDs();
    const std::vector<uint64_t> behind = writeUnindexed(5);
    {
        DebugCapture log;
        reopen(true, {}, Storage::Correct);
        EXPECT_FALSE(log.contains("Recovery() Start"));
        EXPECT_FALSE(log.contains("[RECOVERY]"));
        // Correction alone leaves the five frames in the media track and does not touch the
        // timeline.
        EXPECT_EQ(timelineIDs(), indexed);
    }
    DebugCapture log;
    reopen(true, {}, Storage::CorrectAndRecover);
    EXPECT_TRUE(log.contains("[RECOVERY] timeline 5 items recovered"));
    // Recovered elements follow the existing ones, in the order in which the frames were written.
    std::vector<uint64_t> expected = indexed;
    expected.insert(expected.end(), behind.begin(), behind.end());
    EXPECT_EQ(timelineIDs(), expected);
    // Writing goes on behind the last stored element.
    EXPECT_EQ(storage->nextMediaID(), behind.back() + 1);
}

// Without a free page the media behind the timeline is cut off instead: every page after the cut is
// given back, however many there are.
TEST_F(StorageCorrectionTest, FullStorageCutsTheUnindexedMediaAndFreesEveryPageBehindTheCut) {
    // Twelve pages of fixed size, so the media can use up the free pages and recovery has none
    // left for the timeline.
    storage = format(12, TestStorage::FixedSize);
    RecordingWriter writer(*storage);
    writer.writeGroups(Start, 1, 2);
    storage->flushAll();
    const std::vector<uint64_t> indexed = timelineIDs();
    const uint32_t mediaPages = static_cast<uint32_t>(checkConsistent(*storage).tracks[PageType::Media].size());
    while (storage->freePageCount() > 0) {
        writeUnindexed(1, 20000);
    }
    storage->flushAll();
    // At least two extra pages, so that the cut has to free more than the page right behind it.
    ASSERT_GE(checkConsistent(*storage).tracks[PageType::Media].size(), mediaPages + 2);
    storage->close(false);
    DebugCapture log;
    storage = std::make_unique<TestStorage>(TestStorage::FixedSize);
    ASSERT_TRUE(storage->open(file.path().c_str(), true, Storage::CorrectAndRecover));
    EXPECT_TRUE(log.contains("[RECOVERY] timeline throw away media pages from"));
    EXPECT_EQ(timelineIDs(), indexed);
    const StoredLayout layout = checkConsistent(*storage);
    EXPECT_EQ(layout.tracks.at(PageType::Media).size(), mediaPages);
    // The counter must agree with the free pages that the consistency check finds.
    EXPECT_EQ(storage->freePageCount(), layout.freePages.size());
}

TEST_F(StorageCorrectionTest, RecoveryMergesMediaTextInAndDataByMediaID) {
    RecordingWriter writer(*storage);
    writer.writeGroups(Start, 1, 2);
    storage->flushAll();
    std::vector<std::pair<uint64_t, uint16_t>> written;
    // The three kinds are written in turns, so their IDs interleave across the tracks. Appending
    // one track after another would give a different order from the one in written. The second
    // value is the media type expected in the timeline: 0 for frames, 3 for text-in and 4 for
    // data.
    for (int i = 0; i < 3; ++i) {
        written.emplace_back(writeUnindexed(1).front(), 0);
        TextInElement line = text("ITEM");
        storage->writeTextIn(line);
        written.emplace_back(line.mediaID(), 3);
        DataElement record = data();
        storage->writeData(record);
        written.emplace_back(record.mediaID(), 4);
    }
    storage->flushAll();
    DebugCapture log;
    reopen(true, {}, Storage::CorrectAndRecover);
    EXPECT_TRUE(log.contains("[RECOVERY] timeline 9 items recovered"));
    const std::vector<TimelineElement> timeline = storedTimeline(*storage);
    // Also protects the loop below, whose unsigned start index would wrap around if the timeline
    // were shorter than nine elements.
    ASSERT_GE(timeline.size(), written.size());
    std::vector<std::pair<uint64_t, uint16_t>> tail;
    for (size_t i = timeline.size() - written.size(); i < timeline.size(); ++i) {
        tail.emplace_back(timeline[i].mediaId(), timeline[i].mediaType());
    }
    EXPECT_EQ(tail, written);
}

TEST_F(StorageCorrectionTest, CheckRefusesAStorageWhoseEndsOrIndexesDoNotFit) {
    RecordingWriter writer(*storage);
    writer.writeGroups(Start, 4, 4);
    storage->close(true);
    // The whole file is kept so that each case can start from the same bytes.
    const std::vector<uint8_t> pristine = file.bytes(0, static_cast<uint32_t>(file.size()));
    storage = std::make_unique<TestStorage>();
    ASSERT_TRUE(storage->open(file.path().c_str()));
    const uint32_t media = trackPage(PageType::Media, true);
    const uint32_t timeline = trackPage(PageType::Timeline, true);
    const uint32_t table = trackPage(PageType::RecordingTable, true);
    storage->close(false);
    struct Case {
        const char* name;
        uint64_t offset;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    // Offsets within a page count from its start: the header takes 128 bytes and the first item
    // follows. The case of media type 2 overwrites the first two bytes of the first timeline
    // element, low byte first, and is the only one that expects a certain log line. The untouched
    // case shows that the restored file opens.
    const Case cases[] = {
        {"untouched", 0, {}, nullptr},
        {"first page with a previous link", pageStart(media) + 8, le32(media), nullptr},
        {"timeline naming a page of another kind", pageStart(timeline) + 128 + 32, le32(table), nullptr},
        {"timeline naming another record", pageStart(timeline) + 128 + 36, le32(128 + 64 + 100), nullptr},
        {"timeline element of media type 2", pageStart(timeline) + 128, {2, 0}, "unknown element [2]"},
        {"first record without channels", pageStart(table) + 128 + 8, le32(0), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the damage of the case before, so each open meets one error at most.
        file.patch(0, pristine);
        if (!c.bytes.empty()) {
            file.patch(c.offset, c.bytes);
        }
        DebugCapture log;
        storage = std::make_unique<TestStorage>();
        // Opening must succeed exactly when nothing was patched.
        EXPECT_EQ(storage->open(file.path().c_str()), c.bytes.empty());
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line));
        }
        // A check never writes.
        storage->close(false);
        std::vector<uint8_t> expected = pristine;
        if (!c.bytes.empty()) {
            std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + static_cast<long>(c.offset));
        }
        // Comparing inside EXPECT_TRUE keeps a failure from printing the file's contents.
        EXPECT_TRUE(file.bytes(0, static_cast<uint32_t>(file.size())) == expected);
    }
}

TEST_F(StorageCorrectionTest, VersionTwoStorageGetsItsFreeListTrackAndBecomesVersionThree) {
    storage = format(64, TestStorage::FixedSize);
    const uint32_t freeListPage = trackPage(PageType::FreePageList, true);
    Page page(storage->superBlock(), storage->pageCache());
    page.readHeader(freeListPage);
    // Noted while the track is still listed, because the migration must put the same checksum into
    // the new track entry.
    const uint32_t checksum = page.checksum();
    page.unload();
    storage->superBlock()->removeTrack(PageType::FreePageList);
    storage->superBlock()->save();
    storage->close(false);
    // Patched only after the close, so that saving the super block cannot overwrite it. The
    // version goes to 16 and the page of the free list to 68, from where the migration has to
    // rebuild the track entry.
    file.patch(16, be32(2));
    file.patch(68, be32(freeListPage));

    DebugCapture log;
    storage = std::make_unique<TestStorage>(TestStorage::FixedSize);
    storage->setStorageSize(8192 + 64ull * PageSize, PageSize);
    ASSERT_TRUE(storage->open(file.path().c_str(), true, Storage::CheckOnly));
    EXPECT_EQ(storage->superBlock()->version(), 3u);
    TrackListItem item;
    ASSERT_TRUE(storage->superBlock()->findTrack(PageType::FreePageList, item));
    EXPECT_EQ(item.firstPage(), freeListPage);
    EXPECT_EQ(item.lastPage(), freeListPage);
    EXPECT_EQ(item.firstPageChecksum(), checksum);
    EXPECT_TRUE(log.contains("[MIGRATE] to ver.3"));

    // Older versions are not migrated; newer ones need nothing.
    for (const auto& [version, migrated] : {std::pair{1u, false}, std::pair{4u, true}}) {
        storage->superBlock()->setVersion(version);
        EXPECT_EQ(migratorChain()->run(storage.get()), migrated) << version;
        EXPECT_EQ(storage->superBlock()->version(), version);
    }
}

TEST_F(StorageCorrectionTest, TornLastFrameIsCutAndAHeadCutLeftHalfDoneIsFinished) {
    // Frames spill from page to page; the event track runs over three pages.
    Track& events = storage->eventTrack();
    for (uint64_t key = 1; key <= 2 * EventsPerPage + 10; ++key) {
        EventElement e = event(key);
        events.write(e);
    }
    std::vector<uint64_t> ids;
    PagePosition last;
    // Stops at the first frame that starts in another page than the one before it; twelve is only
    // an upper limit. On the first round last still has number 0, so there is nothing to compare
    // with.
    for (uint32_t i = 0; i < 12; ++i) {
        std::vector<uint8_t>& bytes = _bytes.emplace_back(9000, static_cast<uint8_t>(i));
        MediaElement media;
        media.setMediaType(0);
        media.setChannelMask(BitMask32(1));
        media.setDateTime(Start);
        media.setPayloadLength(static_cast<uint32_t>(bytes.size()));
        media.setPayload(bytes.data());
        const PagePosition at = storage->writeMedia(media);
        ids.push_back(media.mediaID());
        if (last.number() != 0 && at.number() != last.number()) {
            break; // the frame before this one spilled into this page
        }
        last = at;
    }
    storage->flushAll();
    TrackListItem item;
    ASSERT_TRUE(storage->superBlock()->findTrack(PageType::Media, item));
    const uint32_t first = item.firstPage();
    ASSERT_NE(item.lastPage(), first);
    Page firstPage(storage->superBlock(), storage->pageCache());
    firstPage.readHeader(first);
    // The crash: the new media page was never named, so the first page's last frame is torn.
    storage->superBlock()->updateTrackLast(PageType::Media, first, firstPage.checksum());
    // A head cut of the events named their second page first but left its back link.
    TrackListItem eventItem;
    ASSERT_TRUE(storage->superBlock()->findTrack(PageType::Event, eventItem));
    const uint32_t oldFirst = eventItem.firstPage();
    Page second(storage->superBlock(), storage->pageCache());
    second.readHeader(eventItem.firstPage());
    const uint32_t secondNumber = second.next();
    // The same object is used twice: first for the old first page, to learn its next link, then
    // for the page behind it.
    second.readHeader(secondNumber);
    // The second event page is now named as the first but still links back to oldFirst, which no
    // track entry leads to any more.
    storage->superBlock()->updateTrackFirst(PageType::Event, secondNumber, second.checksum());
    storage->superBlock()->save();
    firstPage.unload();
    second.unload();
    storage->close(false); // the crashed writer writes nothing more

    DebugCapture log;
    storage = std::make_unique<TestStorage>();
    ASSERT_TRUE(storage->open(file.path().c_str(), true, Storage::Correct));
    EXPECT_TRUE(log.contains("MDEA " + std::to_string(first) + " page is Overflowed"));
    EXPECT_TRUE(log.contains("Prev. Set [Null]"));
    MediaElement lastMedia;
    ASSERT_TRUE(StorageUtility(storage.get()).readLastItem(PageType::Media, lastMedia));
    // The last ID belongs to the frame that starts in the second page, the one before it to the
    // torn frame. With five frames written, ids[2] is the last whole one.
    EXPECT_EQ(lastMedia.mediaID(), ids[ids.size() - 3]); // the torn frame is gone
    Page head(storage->superBlock(), storage->pageCache());
    head.readHeader(trackPage(PageType::Event, true));
    EXPECT_EQ(head.pageNumber(), secondNumber);
    EXPECT_EQ(head.previous(), 0u);
    // Finishing the head cut also gives the page that was cut off back to the allocator.
    EXPECT_TRUE(storage->freePageAllocator()->isFree(oldFirst));
}
