/*
 * Cuts event tracks at a key from either end, or deletes them, and compares what a newly opened
 * storage finds with the expected key range. fill() writes keys 1 to Count in order, so a key
 * tells at once which page it lies on. storedKeys() closes the storage and replaces it, so tracks
 * and pages taken before that call must not be used after it. The last test makes both cuts in a
 * row on a disk image.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "support/DiskImage.h"
#include "support/StorageFixture.h"
#include "vazava/FreePageList.h"
#include "vazava/Track.h"

namespace {

// Events with keys 1 to Count over four pages (the fourth partly filled) of a fixed-size storage.
class TrackTruncationTest : public StorageFixture {
protected:
    // 3 * 1022 + 100 = 3166 events: keys 1 to 1022 on the first page, 1023 to 2044 on the second,
    // 2045 to 3066 on the third and 100 on the fourth.
    static constexpr uint64_t Count = 3 * EventsPerPage + 100;

    void SetUp() override { storage = format(64, TestStorage::FixedSize); }

    Track& fill() {
        Track& events = storage->addTrack(PageType::Event, 64);
        for (uint64_t key = 1; key <= Count; ++key) {
            events.write(event(key));
        }
        storage->flushAll();
        return events;
    }

    // The stored event keys after a close and a reopen, with the chains and free pages checked.
    std::vector<uint64_t> storedKeys() {
        // A new storage object has to find everything on disk, because what the old one kept in
        // memory is gone.
        storage->close(true);
        storage = std::make_unique<TestStorage>(TestStorage::FixedSize);
        storage->addTrack(PageType::Event, 64);
        EXPECT_TRUE(storage->open(file.path().c_str(), true, Storage::CheckOnly));
        const StoredLayout layout = checkConsistent(*storage);
        const auto found = layout.tracks.find(PageType::Event);
        return found == layout.tracks.end() ? std::vector<uint64_t>{}
                                            : storedEventKeys(*storage, found->second);
    }

    static std::vector<uint64_t> keys(uint64_t first, uint64_t last) {
        // Both ends are included. The comparison catches an empty range, where the unsigned
        // difference could wrap: keys(5, 0) would otherwise ask for nearly 2^64 entries.
        std::vector<uint64_t> list(last >= first ? last - first + 1 : 0);
        std::iota(list.begin(), list.end(), first);
        return list;
    }
};

struct CutCase {
    const char* name;
    uint64_t key;
    uint64_t first, last; // keys left, none when first > last
};

} // namespace

TEST_F(TrackTruncationTest, TruncateAfterKeepsTheKeysUpToTheKey) {
    // Key 1032 keeps page 1 and ten elements of page 2. Key 2045 is the first on page 3, so that
    // page stays with a single element. Key 0 lies below every stored key, so the track is
    // deleted.
    const CutCase cases[] = {
        {"at the last key nothing goes", Count, 1, Count},
        {"above the last key nothing goes", Count + 50, 1, Count},
        {"into the middle of the second page", EventsPerPage + 10, 1, EventsPerPage + 10},
        {"at the first key of the third page", 2 * EventsPerPage + 1, 1, 2 * EventsPerPage + 1},
        {"into the first page", 3, 1, 3},
        {"below the first key the track goes", 0, 1, 0},
    };
    for (const CutCase& test : cases) {
        SCOPED_TRACE(test.name);
        storage = format(64, TestStorage::FixedSize);
        Track& events = fill();
        EventElement scratch;
        events.truncateAfter(test.key, scratch);
        const bool deleted = test.first > test.last;
        EXPECT_EQ(storage->hasTrack(PageType::Event), !deleted);
        if (!deleted) {
            // The cut page is the last one, stored with its next link cleared.
            Page* last = events.currentPage();
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->next(), 0u);
            EXPECT_EQ(last->lastItemID(), test.last);
            // Read from the file while the storage is still open, so the cleared link must be
            // stored without waiting for close().
            EXPECT_EQ(headerWord(last->pageNumber(), 12), 0u);
            // Writing goes on behind the last kept element.
            events.write(event(test.last + 1));
        }
        std::vector<uint64_t> expected = keys(test.first, test.last);
        if (!deleted) {
            expected.push_back(test.last + 1);
        }
        EXPECT_EQ(storedKeys(), expected);
    }
}

TEST_F(TrackTruncationTest, TruncateBeforeDropsTheKeysBelowTheKey) {
    // Key 1032 frees page 1 and drops nine elements of page 2 (1023 to 1031). Key 1023 falls
    // exactly on a page start, so page 2 stays whole.
    const CutCase cases[] = {
        {"at the first key nothing goes", 1, 1, Count},
        {"into the middle of the second page", EventsPerPage + 10, EventsPerPage + 10, Count},
        {"at the first key of the second page", EventsPerPage + 1, EventsPerPage + 1, Count},
        {"above the last key the track goes", Count + 1, 1, 0},
    };
    for (const CutCase& test : cases) {
        SCOPED_TRACE(test.name);
        storage = format(64, TestStorage::FixedSize);
        Track& events = fill();
        EventElement scratch;
        const bool removed = events.truncateBefore(test.key, scratch);
        EXPECT_EQ(removed, test.key > 1);
        const bool deleted = test.first > test.last;
        EXPECT_EQ(storage->hasTrack(PageType::Event), !deleted);
        if (!deleted) {
            TrackListItem item;
            ASSERT_TRUE(storage->findTrackInfo(PageType::Event, item));
            Page first(storage->superBlock(), storage->pageCache());
            first.readHeader(item.firstPage());
            // The new first page must not point back to a freed one, and the track list has to
            // carry its current checksum.
            EXPECT_EQ(first.previous(), 0u);
            EXPECT_EQ(first.previousChecksum(), 0u);
            EXPECT_EQ(first.firstItemID(), test.first);
            EXPECT_EQ(first.checksum(), item.firstPageChecksum());
        }
        EXPECT_EQ(storedKeys(), keys(test.first, test.last));
    }
}

TEST_F(TrackTruncationTest, DeletedTrackStartsAgainOnItsNextWrite) {
    Track& events = fill();
    const uint32_t freeBefore = storage->freePageCount();
    FreePageList pages;
    TrackListItem item;
    ASSERT_TRUE(storage->findTrackInfo(PageType::Event, item));
    // Counting from the first to the last page works because the single track took its pages in a
    // row; all four go back to the free pages.
    for (uint32_t page = item.firstPage(); page <= item.lastPage(); ++page) {
        pages.addRange(page, page);
    }
    events.deleteTrack(pages);
    EXPECT_FALSE(storage->hasTrack(PageType::Event));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(storage->freePageCount(), freeBefore + 4);
    const PagePosition position = events.write(event(7));
    EXPECT_EQ(position.offset(), 128u);
    EXPECT_EQ(events.currentPage()->previous(), 0u);
    EXPECT_EQ(storedKeys(), std::vector<uint64_t>{7});
}

TEST_F(TrackTruncationTest, CutsOnARecorderDiskAreJournaledAndLeaveItConsistent) {
    DiskImage image(24, PageSize);
    {
        TestDiskStorage disk(image.path());
        disk.open(image.path().c_str(), true);
        StorageFormatParameter parameter;
        parameter.pageSize = PageSize;
        disk.format(parameter);
        Track& events = disk.addTrack(PageType::Event, 64);
        for (uint64_t key = 1; key <= Count; ++key) {
            events.write(event(key));
        }
        disk.flushAll();
        EventElement scratch;
        // Together the cuts keep keys 1027 to 2049: this one frees page 1, the next frees page 4
        // and leaves five elements on page 3.
        ASSERT_TRUE(events.truncateBefore(EventsPerPage + 5, scratch));
        events.truncateAfter(2 * EventsPerPage + 5, scratch);
        ASSERT_TRUE(disk.close(true));
    }
    TestDiskStorage disk(image.path());
    disk.addTrack(PageType::Event, 64);
    ASSERT_TRUE(disk.open(image.path().c_str(), true, Storage::CheckOnly));
    const StoredLayout layout = checkConsistent(disk);
    EXPECT_EQ(storedEventKeys(disk, layout.tracks.at(PageType::Event)),
              keys(EventsPerPage + 5, 2 * EventsPerPage + 5));
}
