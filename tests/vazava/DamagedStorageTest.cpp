/*
 * Writes intact storages to a file or disk image, changes chosen bytes and opens them again.
 * Damage has to end in a refused open, a correction or a walk that stops. The patches rely on the
 * page layout: a 128-byte header, then the items, with little-endian words in both. A storage is
 * closed before its bytes are patched, and a new storage object then reads them. The first tests
 * aim at single fields, while the fuzz tests at the end change random bytes from fixed seeds.
 */
#include <gtest/gtest.h>

#include <random>

#include "support/DebugCapture.h"
#include "support/DiskImage.h"
#include "support/RecordingRun.h"
#include "support/RecordingWriter.h"
#include "support/StorageFixture.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/VazavaException.h"
#include "vazava/util/TrackIterator.h"
#include "vazava/util/internal/StorageCorruptChecker.h"

namespace {

// Byte order of the words in pages: 5000 (0x1388) becomes 88 13 00 00.
std::vector<uint8_t> le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

// Byte order of the super block's words: 1000 (0x3E8) becomes 00 00 03 E8.
std::vector<uint8_t> be32(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

class DamagedStorageTest : public StorageFixture {
protected:
    // Pages are numbered from 1 and the first lies behind 4096 bytes, so page n starts at 4096 +
    // (n - 1) * PageSize.
    static constexpr uint64_t Page1 = 4096;
    static constexpr uint64_t Page2 = 4096 + PageSize;

    // Two pages of events, all with the same key, on disk.
    void writeTwoPages(uint64_t key = 5) {
        Track& events = storage->addTrack(PageType::Event, 64);
        // One full page and four more events, so the track's last page is page 2 and holds four
        // items.
        for (uint64_t i = 0; i < EventsPerPage + 4; ++i) {
            events.write(event(key));
        }
        storage->close(true);
    }

    // The check at open refuses the storage: the open fails as corrupted and nothing is read.
    void expectRefused() {
        TestStorage reopened;
        reopened.addTrack(PageType::Event, 64);
        // Opened without the second argument true, which asks for a correction. The damage is
        // therefore reported by the return value and not repaired.
        EXPECT_FALSE(reopened.open(file.path().c_str()));
        EXPECT_TRUE(reopened.isUnavailable());
        EXPECT_NE(reopened.lastOpenError(), 0u);
    }

    // How many elements a cursor walk and an iterator walk from the first page read before they end;
    // an exception ends a walk too.
    std::pair<uint64_t, uint64_t> walk(const PageType& type, uint32_t itemSize) {
        storage = std::make_unique<TestStorage>();
        Track& track = storage->addTrack(type, itemSize);
        // The open has to succeed, so a test can use this only for damage that the check at open
        // lets through.
        EXPECT_TRUE(storage->open(file.path().c_str()));
        uint64_t cursor = 0, iterated = 0;
        EventElement element;
        int32_t status = 0;
        if (track.seek(PagePosition(1, 128)) && track.current(element, status)) {
            // The element found by the seek counts as the first. A walk that cannot read it gives
            // 0, and one that ends right after it gives 1.
            for (cursor = 1; track.next(element, status);) {
                ++cursor;
            }
        }
        // Only the iterator walk is guarded: an exception leaves its count as far as it got. One
        // thrown by the cursor walk above would fail the test.
        try {
            TrackIterator iterator(storage.get(), type);
            for (iterator.first(); iterator.isValid(); iterator.next()) {
                ++iterated;
            }
        } catch (const Exception&) {
        }
        return {cursor, iterated};
    }
};

} // namespace

TEST_F(DamagedStorageTest, LastPageWithOffsetsOutsideThePageFailsTheOpen) {
    writeTwoPages();
    // The offset points 64 bytes past the end of the page, so an item read there would lie outside
    // it.
    file.patch(Page2 + 28, le32(PageSize + 64)); // last item offset
    expectRefused();
}

TEST_F(DamagedStorageTest, EmptyLastPageWhoseLastOffsetIsThePageSizeFailsTheOpen) {
    writeTwoPages();
    // With a count of 0 no item needs the offsets, yet they are still checked. The last offset
    // must be below PageSize, so the value equal to it is the smallest that is refused.
    file.patch(Page2 + 20, le32(0)); // no items
    file.patch(Page2 + 24, le32(128));
    file.patch(Page2 + 28, le32(PageSize)); // one past the page's last byte
    expectRefused();
}

TEST_F(DamagedStorageTest, TrackListNamingAPageOfAnotherKindFailsTheOpen) {
    writeTwoPages();
    // Overwrites the kind at the start of the page header. The track list still names page 2 as
    // the end of the event track, so the two disagree.
    file.patch(Page2, {'D', 'A', 'T', 'A'});
    expectRefused();
}

namespace {
// A recording of two runs whose table records lie on one page; answers the stored offsets of the table
// and timeline pages.
class CraftedRecordingTest : public StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        RecordingWriter writer(*storage);
        const DateTime start(2024, 5, 1, 10, 0, 0, 0);
        writer.writeGroups(start, 5, 2, 1);
        writer.writeGroups(start.addSeconds(10), 5, 2, 3);
        storage->stopRecording();
        TrackListItem item;
        ASSERT_TRUE(storage->findTrackInfo(PageType::RecordingTable, item));
        // firstPage() counts from 1: page 3 would give 4096 + 2 * PageSize.
        table = 4096 + uint64_t{item.firstPage() - 1} * PageSize;
        ASSERT_TRUE(storage->findTrackInfo(PageType::Timeline, item));
        timeline = 4096 + uint64_t{item.firstPage() - 1} * PageSize;
        records = headerWord(item.firstPage(), 20);
        ASSERT_TRUE(storage->findTrackInfo(PageType::RecordingTable, item));
        records = headerWord(item.firstPage(), 20);
        storage->close(true);
    }

    // Opens the storage again; false (or a storage exception) for a refused open.
    bool reopened() {
        storage = std::make_unique<TestStorage>();
        try {
            // The second argument true makes this the correcting open, so a damaged table may be
            // repaired instead of refused.
            return storage->open(file.path().c_str(), true);
        } catch (const VazavaException&) {
            // A refusal by exception must also leave the storage marked as unavailable.
            EXPECT_TRUE(storage->isUnavailable());
            return false;
        }
    }

    // Table records are 64 bytes long and start behind the 128-byte header: with four records the
    // last one is at 128 + 3 * 64 = 320 within the page. The count must be at least 1, or the
    // subtraction wraps.
    uint64_t lastRecord() const { return table + 128 + uint64_t{records - 1} * 64; }

    uint64_t table = 0;
    uint64_t timeline = 0;
    uint32_t records = 0;
};
} // namespace

TEST_F(CraftedRecordingTest, LastRecordNamingNoTimelineElementRefusesTheCheckAndIsCutByTheCorrection) {
    // Pages start at 1, so 0 names none, and 9999 lies beyond the storage. These opens do not
    // correct anything, so the second patch replaces the first and the record naming 9999 is left
    // for the correcting open.
    for (uint32_t page : {0u, 9999u}) {
        file.patch(lastRecord() + 16, le32(page));
        storage = std::make_unique<TestStorage>();
        EXPECT_FALSE(storage->open(file.path().c_str())) << page;
    }
    // The correcting open cuts the record and writes the table again from the timeline.
    ASSERT_TRUE(reopened());
    EXPECT_TRUE(StorageCorruptChecker(storage.get()).checkRecordingTable());
}

TEST_F(CraftedRecordingTest, RecordLinksThatGoRoundOrAwayEndTheWalks) {
    const std::vector<uint8_t> self = file.bytes(table + 128 + 64 * 2 + 32, 8);
    struct Link {
        const char* name;
        uint32_t page, offset;
    };
    const Link links[] = {{"to itself", 0, 0},
                          {"out of the storage", 9999, 128},
                          {"into the middle of a record", 0, 150},
                          {"to a timeline page", 1, 128}};
    for (const Link& link : links) {
        SCOPED_TRACE(link.name);
        const uint32_t tablePage = static_cast<uint32_t>((table - 4096) / PageSize + 1);
        const uint32_t timelinePage = static_cast<uint32_t>((timeline - 4096) / PageSize + 1);
        // Pages 0 and 1 in the list stand for the table page and the timeline page, whose numbers
        // are known only at run time. Offset 0 stands for the patched record itself, at 128 + 64 *
        // 3 = 320. Offset 150 is used as it is and falls 22 bytes into the first record.
        const uint32_t page = link.page == 0 ? tablePage : link.page == 1 ? timelinePage : link.page;
        const uint32_t offset = link.offset == 0 ? 128 + 64 * 3 : link.offset;
        file.patch(table + 128 + 64 * 3 + 32, le32(page));
        file.patch(table + 128 + 64 * 3 + 36, le32(offset));
        // Both answers are accepted, a refused open and a successful one. After a successful open
        // the three queries only have to return; what they find is not compared, since a
        // correction may have changed the table.
        if (reopened()) {
            std::vector<uint32_t> sections;
            storage->sectionsWithRecording(
                BitMask32(0), Interval(DateTime(2024, 5, 1, 9, 0, 0, 0), DateTime(2024, 5, 1, 11, 0, 0, 0)),
                sections);
            std::vector<RecordingSegment> segments;
            storage->segments(BitMask32(0),
                              Interval(DateTime(2024, 5, 1, 9, 0, 0, 0), DateTime(2024, 5, 1, 11, 0, 0, 0)),
                              segments);
            RecordingTableElement found;
            storage->recordingTable().elementByMediaID(7, BitMask32(0), found, false);
            storage->close(false);
        }
        file.patch(table + 128 + 64 * 3 + 32, self);
    }
}

TEST_F(CraftedRecordingTest, TimelineElementNamingAPageOutsideTheStorageIsPassedOver) {
    file.patch(timeline + 128 + 32, le32(0xFFFFFF));
    ASSERT_TRUE(reopened());
    // The first timeline element names a page that does not exist, so the search has to go on to a
    // later element. It must neither return the bad number nor give up with 0.
    const uint32_t first = storage->mediaTrack().findFirstPageByTimeline();
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, 0xFFFFFFu);
}

TEST_F(DamagedStorageTest, ItemSizeZeroEndsTheWalks) {
    writeTwoPages();
    // This header word is the item size. A step of 0 bytes would stay at offset 128 for ever, so
    // each walk may read at most the first item.
    file.patch(Page1 + 16, le32(0));
    const auto [cursor, iterated] = walk(PageType::Event, 64);
    EXPECT_LE(cursor, 1u);
    EXPECT_LE(iterated, 1u);
}

TEST_F(DamagedStorageTest, PagesLinkedInACircleEndTheWalks) {
    Track& events = storage->addTrack(PageType::Event, 64);
    // Fills two pages and starts a third, which gives a middle page whose links can be bent while
    // both ends of the track stay as written.
    for (uint64_t i = 0; i < 2 * EventsPerPage + 4; ++i) {
        events.write(event(5));
    }
    storage->close(true);
    // The middle page follows itself; the track's ends stay sound, so the check passes.
    const std::vector<uint8_t> stamp2 = file.bytes(Page2 + 60, 4);
    // The links at 8 and 12 are both turned to page 2 itself. The page's own stamp, from offset
    // 60, goes into 64 and 68 with them, so that the stamps kept for the links fit the new target.
    file.patch(Page2 + 8, le32(2));
    file.patch(Page2 + 64, stamp2);
    file.patch(Page2 + 12, le32(2));
    file.patch(Page2 + 68, stamp2);
    DebugCapture capture;
    const auto [cursor, iterated] = walk(PageType::Event, 64);
    // The first page has to be read in full. The upper limits only prove that the walks end; going
    // round the circle a number of times before that is accepted.
    EXPECT_GE(cursor, EventsPerPage);
    EXPECT_LT(cursor, 200 * uint64_t{EventsPerPage});
    EXPECT_LT(iterated, 200 * uint64_t{EventsPerPage});
}

TEST_F(DamagedStorageTest, MediaRecordWithAHugePayloadLengthEndsTheWalk) {
    {
        Track& media = storage->mediaTrack();
        for (uint64_t key = 1; key <= 20; ++key) {
            media.write(frame(key, 1000));
        }
        storage->close(true);
    }
    // A record here takes 64 + 1000 = 1064 bytes, so the fourth starts at 128 + 3 * 1064 = 3320 in
    // the page and its length is at 3332. As a signed 32-bit number the new length is -4096, which
    // would lead a walk backwards.
    file.patch(Page1 + 128 + 1064 * 3 + 12, le32(0xFFFFF000)); // the fourth record's payload length
    storage = std::make_unique<TestStorage>();
    ASSERT_TRUE(storage->open(file.path().c_str()));
    MediaTrackIterator iterator(storage.get(), PageType::Media);
    uint32_t steps = 0;
    // The limit of 100 steps lets the test end even if the walk does not. The fourth record still
    // counts, because the walk stops only when it has to step over that record's payload.
    for (iterator.first(); iterator.isValid() && steps < 100; iterator.next()) {
        ++steps;
    }
    EXPECT_EQ(steps, 4u);
}

TEST_F(DamagedStorageTest, CutFileIsRefusedByTheCheck) {
    writeTwoPages();
    // The header of page 2 and its four events, which end at 128 + 4 * 64 = 384, are still in the
    // file. The open is refused because the page as a whole is incomplete.
    file.truncate(Page2 + 1000);
    expectRefused();
}

TEST_F(DamagedStorageTest, SuperBlockGeometryIsCheckedBeforeUse) {
    writeTwoPages();
    for (auto [offset, value] : {std::pair{52u, 1u << 30}, {52u, 0u}, {520u, 1000u}, {64u, 512u}}) {
        const std::vector<uint8_t> saved = file.bytes(offset, 4);
        file.patch(offset, be32(value));
        TestStorage reopened;
        EXPECT_FALSE(reopened.open(file.path().c_str())) << offset << " = " << value;
        // The saved bytes go back after each case, so just one field is wrong at a time. The open
        // of the intact file at the end shows that the refusals came from the patches.
        file.patch(offset, saved);
    }
    TestStorage intact;
    EXPECT_TRUE(intact.open(file.path().c_str()));
}

TEST_F(DamagedStorageTest, StoredFreeListIsCheckedAtOpen) {
    storage = format(100, TestStorage::FixedSize);
    storage->close(true);
    // Changes the second word of the first entry in the free list on page 1.
    file.patch(Page1 + 128 + 4, le32(5000)); // a run that ends beyond the disk
    storage = std::make_unique<TestStorage>(TestStorage::FixedSize);
    // A bad run does not stop the open: the storage is usable but has no free pages to give.
    ASSERT_TRUE(storage->open(file.path().c_str(), true));
    EXPECT_EQ(storage->freePageCount(), 0u); // dropped, never handed out
    storage->close(false);

    // This is the item size of the free list page. Unlike a bad run, a wrong item size makes even
    // the correcting open throw, as no entry could be read at its proper place.
    file.patch(Page1 + 16, le32(3)); // not an 8-byte ring
    storage = std::make_unique<TestStorage>(TestStorage::FixedSize);
    EXPECT_THROW(storage->open(file.path().c_str(), true), VazavaException);
}

namespace {
class FuzzedStorageTest : public StorageFixture {};
} // namespace

// No result is compared: a refused open, an exception and a finished walk all pass. Only a crash,
// a hang or an exception of another type fails the test.
TEST_F(FuzzedStorageTest, RandomDamageNeverCrashesOrHangs) {
    {
        Track& events = storage->addTrack(PageType::Event, 64);
        Track& media = storage->mediaTrack();
        for (uint64_t key = 1; key <= 2 * EventsPerPage; ++key) {
            events.write(event(key));
            if (key % 8 == 0) {
                // Every eighth event is followed by a frame of 3000 to 22999 bytes, 3296 for key
                // 8, so media records start at uneven places.
                media.write(frame(key, 3000 + static_cast<uint32_t>(key * 37 % 20000)));
            }
        }
        storage->close(true);
    }
    const uint64_t size = file.size();
    const std::vector<uint8_t> pristine = file.bytes(0, static_cast<uint32_t>(size));
    // The seed is fixed and the generator's sequence is set by the standard, so a failing round
    // comes up again in the next run.
    std::mt19937 random(7);
    std::vector<uint64_t> hot = {0, 4096};
    for (uint64_t page = 4096; page < size; page += PageSize) {
        hot.push_back(page);
    }
    for (int round = 0; round < 150; ++round) {
        // Each round starts from the intact file, so damage does not add up over the rounds.
        file.patch(0, pristine);
        // A few bytes of the super block and of page headers, and a few anywhere.
        for (int k = 0; k < 4; ++k) {
            const uint64_t base = hot[random() % hot.size()];
            // The first three bytes fall into the first 1024 bytes of the super block or the
            // 128-byte header of a page; the fourth may fall anywhere in the file.
            const uint64_t at = k == 3 ? random() % size : base + random() % (base == 0 ? 1024 : 128);
            file.patch(at, {static_cast<uint8_t>(random())});
        }
        try {
            TestStorage damaged;
            damaged.addTrack(PageType::Event, 64);
            if (!damaged.open(file.path().c_str())) {
                continue;
            }
            EventElement element;
            int32_t status = 0;
            Track& events = damaged.trackOf(PageType::Event);
            // The backward walk by cursor has a limit of its own. The two iterator walks below
            // have none, so they must end by themselves whatever the links say.
            for (int steps = 0; events.previous(element, status) && steps < 100000; ++steps) {
            }
            TrackIterator eventWalk(&damaged, PageType::Event);
            for (eventWalk.first(); eventWalk.isValid(); eventWalk.next()) {
                eventWalk.read(element);
            }
            MediaTrackIterator mediaWalk(&damaged, PageType::Media);
            MediaElement frameRead;
            for (mediaWalk.first(); mediaWalk.isValid(); mediaWalk.next()) {
                mediaWalk.read(frameRead);
            }
        } catch (const Exception&) {
            // A storage exception is the expected answer to damage.
        }
    }
}

// Does the same to a whole recording on a disk image, but with the correcting open, so the repair
// code also runs on damaged input.
TEST(FuzzedRecordingTest, RandomDamageOfARecordingIsCorrectedOrRefusedAndPlays) {
    constexpr uint32_t PageSize = 65536;
    DiskImage image(13, PageSize);
    {
        TestDiskStorage storage(image.path());
        storage.open(image.path().c_str(), true);
        StorageFormatParameter parameter;
        parameter.pageSize = PageSize;
        storage.format(parameter);
        RecordingRun(10).record(storage, true);
        storage.close(true);
    }
    const uint64_t size = image.areaOffset() + image.areaBytes();
    const std::vector<uint8_t> pristine = image.bytes(0, static_cast<uint32_t>(size));
    std::mt19937 random(11);
    DebugCapture quiet;
    for (int round = 0; round < 100; ++round) {
        image.patch(0, pristine);
        // A few bytes of the super block and of page headers, and a few anywhere in the storage.
        for (int k = 0; k < 4; ++k) {
            const uint64_t page = random() % 14;
            // Page 0 stands for the super block and 1 to 13 for the image's pages. Page 3 gives
            // 4096 + 2 * 65536 = 135168 bytes from the start of the area.
            const uint64_t base = image.areaOffset() + (page == 0 ? 0 : 4096 + (page - 1) * PageSize);
            const uint64_t at = k == 3 ? image.areaOffset() + random() % image.areaBytes()
                                       : base + random() % (page == 0 ? 1024 : 128);
            image.patch(at, {static_cast<uint8_t>(random())});
        }
        try {
            TestDiskStorage damaged(image.path());
            if (!damaged.open(image.path().c_str(), true)) {
                continue;
            }
            // A short play: the timeline from its start, each frame's record read.
            TrackIterator timeline(&damaged, PageType::Timeline);
            TimelineElement element;
            int steps = 0;
            for (timeline.first(); timeline.isValid() && steps < 200; timeline.next(), ++steps) {
                // Positions are followed only for elements of type 0 or 1; others are stepped
                // over. The position itself may be damaged, so readPayload may throw, which ends
                // the round.
                if (timeline.read(element) && element.mediaType() <= 1) {
                    RecordingWriter::readPayload(damaged, element.mediaPosition(), 64);
                }
            }
        } catch (const Exception&) {
            // A storage exception is the expected answer to damage.
        }
    }
}
