/*
 * Checks how the journal protects changes to a recorder disk, both in the order of writes during a
 * commit and in what an open does with records left behind. Most recovery tests first bring the
 * free-page list into the state a crash would leave, then put matching records on disk with
 * leaveJournal(), and open the storage again. The outcome is read from three places: the captured
 * log, the free-page allocator and the raw words of the journal page.
 */
#include "vazava/transaction/JournalingTransactionHandler.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "support/DebugCapture.h"
#include "support/FaultDevice.h"
#include "transaction/JournalFixture.h"
#include "vazava/FreePageList.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/VazavaException.h"
#include "vazava/transaction/AppendFreePageTransactionLog.h"
#include "vazava/transaction/ExtractFreePageTransactionLog.h"
#include "vazava/transaction/TrackDeletionTransaction.h"

namespace {

class JournalingTransactionHandlerTest : public JournalFixture {
protected:
    TrackListItem journalTrack() {
        TrackListItem item;
        EXPECT_TRUE(storage->superBlock()->findTrack(PageType::Journal, item));
        return item;
    }
    // Pages count from 1 and follow the first 4096 bytes, so page 2 starts at 69632. The result is
    // relative to the storage area; device offsets need image.areaOffset() added.
    uint64_t pageStart(uint32_t page) { return 4096 + uint64_t{page - 1} * PageSize; }
    uint32_t storedWord(uint32_t page, uint32_t at) {
        const std::vector<uint8_t> b = image.areaBytes(pageStart(page) + at, 4);
        return static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24);
    }
    static std::vector<uint8_t> word(uint32_t value) {
        return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    }

    // Closes the storage and puts the records (serialised now) into its journal on disk.
    void leaveJournal(const std::vector<TransactionLog*>& records) {
        // The records are serialised and the journal page is looked up while the storage is still
        // alive. The disk is patched only after the storage is gone, so that its closing cannot
        // write over the patch. Each record is deleted here, so callers pass fresh ones made with
        // new.
        std::vector<uint8_t> bytes(PageSize, 0);
        Buffer buffer(bytes.data(), PageSize, 2);
        buffer.setPosition(128);
        int32_t last = 128;
        for (TransactionLog* record : records) {
            // Noted before each record is written, so after the loop it holds the offset where the
            // last record starts, which the page header needs.
            last = buffer.position();
            record->serialize(buffer);
            delete record;
        }
        const uint32_t page = journalTrack().firstPage();
        storage.reset();
        image.patchArea(pageStart(page) + 128,
                        std::vector<uint8_t>(bytes.begin() + 128, bytes.begin() + buffer.position()));
        leaveHeader(page, static_cast<uint32_t>(records.size()), 128, static_cast<uint32_t>(last));
    }
    // The header words sit at offsets 20, 24 and 28 of the page: the number of records, then the
    // offsets of the first and the last one. A count of 0 at offset 20 is what the tests take for
    // a cleared journal.
    void leaveHeader(uint32_t page, uint32_t count, uint32_t first, uint32_t last) {
        image.patchArea(pageStart(page) + 20, word(count));
        image.patchArea(pageStart(page) + 24, word(first));
        image.patchArea(pageStart(page) + 28, word(last));
    }
    // Flushed at once so that the change is on disk before the test drops the storage.
    void takePage(uint32_t page) {
        storage->freePageAllocator()->take(page);
        storage->freePageAllocator()->flush();
    }
};

} // namespace

TEST_F(JournalingTransactionHandlerTest, FormatMakesAnEmptyJournalOnAFreePage) {
    const TrackListItem item = journalTrack();
    EXPECT_EQ(item.firstPage(), item.lastPage());
    EXPECT_FALSE(storage->freePageAllocator()->isFree(item.firstPage()));
    EXPECT_FALSE(storage->freePageAllocator()->consumable(item.firstPage()));
    EXPECT_EQ(storedWord(item.firstPage(), 0), 0x4C414E4Au); // "JNAL"
    EXPECT_EQ(storedWord(item.firstPage(), 20), 0u);
    // The page's own checksum at offset 60 must agree with the one in the super block's track
    // list.
    EXPECT_EQ(storedWord(item.firstPage(), 60), item.firstPageChecksum());
}

TEST_F(JournalingTransactionHandlerTest, CommitWritesTheJournalFirstAndClearsItLast) {
    const uint32_t journal = journalTrack().firstPage();
    // Created after the lookup so that it records the writes of this one flush.
    FaultDevice device;
    writeEvents(10); // the first flush of the track's first page
    const std::vector<FaultDevice::Transfer> writes = device.writes();
    // Five is the least possible: the journal, the free list, the super block, the page, and the
    // journal again to clear it.
    ASSERT_GE(writes.size(), 5u);
    const uint64_t header = image.areaOffset() + pageStart(journal);
    EXPECT_EQ(writes.front().offset, header);
    EXPECT_EQ(writes.back().offset, header);
    EXPECT_EQ(storedWord(journal, 20), 0u);
    // The free list, the super block and the page all changed in between.
    EXPECT_EQ(eventPages().size(), 1u);
}

TEST_F(JournalingTransactionHandlerTest, EmptyCommitWritesNothing) {
    FaultDevice device;
    ITransactionHandler* handler = storage->transactionHandler();
    handler->begin();
    EXPECT_TRUE(handler->commit());
    EXPECT_TRUE(device.writes().empty());
}

TEST_F(JournalingTransactionHandlerTest, PartlyAppliedJournalRollsBackNewestFirst) {
    // Pages 10 and 11 are put into the state their records describe, and page 12 is left free
    // although its record says it was extracted. Replay therefore accepts two records and fails at
    // the third.
    takePage(10);                           // applied
    storage->freePageAllocator()->free(11); // already free: applied
    leaveJournal({new ExtractFreePageTransactionLog(storage.get(), 10),
                  new AppendFreePageTransactionLog(storage.get(), 11),
                  new ExtractFreePageTransactionLog(storage.get(), 12)}); // 12 is free: not applied
    DebugCapture log;
    reopen();
    const std::string text = log.text();
    EXPECT_NE(text.find("[JOURNAL] Fail: ExtractFreePage 12"), std::string::npos);
    const size_t second = text.find("ROLLBACK: AppendFreePage 11");
    const size_t first = text.find("ROLLBACK: ExtractFreePage 10");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(first, std::string::npos);
    // The log positions show the order: the later record, for page 11, is undone before the
    // earlier one for page 10.
    EXPECT_LT(second, first);
    // Undoing an extraction gives the page back, and undoing an append takes it out again, so both
    // pages end up the opposite of how they were prepared.
    EXPECT_TRUE(storage->freePageAllocator()->isFree(10));
    EXPECT_FALSE(storage->freePageAllocator()->isFree(11));
    EXPECT_EQ(storage->journalingHandler().journalPage().itemCount(), 0u);
    EXPECT_EQ(storedWord(journalTrack().firstPage(), 20), 0u);
}

TEST_F(JournalingTransactionHandlerTest, JournalWhoseFirstRecordIsNotAppliedIsJustCleared) {
    // Page 12 is still free, so not even the first record took effect and there is nothing to roll
    // back.
    leaveJournal({new ExtractFreePageTransactionLog(storage.get(), 12)});
    DebugCapture log;
    reopen();
    EXPECT_TRUE(log.contains("[JOURNAL] Fail: ExtractFreePage 12"));
    EXPECT_TRUE(log.contains("[JOURNAL] All transaction failed. Just cleanup journal."));
    EXPECT_FALSE(log.contains("ROLLBACK"));
    EXPECT_TRUE(storage->freePageAllocator()->isFree(12));
}

TEST_F(JournalingTransactionHandlerTest, WhollyAppliedJournalIsKept) {
    // This is the state after a crash between the last change and the clearing of the journal: the
    // work is complete, so page 12 must stay taken.
    takePage(12);
    leaveJournal({new ExtractFreePageTransactionLog(storage.get(), 12)});
    DebugCapture log;
    reopen();
    EXPECT_TRUE(log.contains("[JOURNAL] All transaction succeeds except clear log. (commited)"));
    EXPECT_FALSE(storage->freePageAllocator()->isFree(12));
}

// Whatever the header and records claim, the open must succeed, report a failure, leave an empty
// journal and keep the storage consistent.
TEST_F(JournalingTransactionHandlerTest, CraftedJournalsNeverBreakTheOpen) {
    const uint32_t page = journalTrack().firstPage();
    storage.reset();
    struct Case {
        uint32_t count, first, last;
        std::vector<uint8_t> records;
    };
    // Each case is the header's count, first offset and last offset, then raw record bytes. The
    // third case names page 2147483647 in a storage of 24 pages; the fourth leaves only 10 bytes
    // for a record; the fifth runs from page 5 down to page 2.
    const Case cases[] = {
        {0xFFFFFFFFu, 128, 128, {0x09, 0x00, 1, 2, 3}},            // unknown kind
        {3, 0xFFFFFFF0u, 128, {}},                                 // first record outside the page
        {1, 128, 128, {0x02, 0x00, 0xFF, 0xFF, 0xFF, 0x7F}},       // page outside the storage
        {2, PageSize - 10, PageSize - 10, {}},                     // record cut by the page's end
        {5, 128, 128, {0x07, 0x00, 0x05, 0, 0, 0, 0x02, 0, 0, 0}}, // reversed interval
    };
    for (const Case& c : cases) {
        // Wipes the bytes of the case before, so that a case without records of its own reads
        // zeros.
        image.patchArea(pageStart(page) + 128, std::vector<uint8_t>(200, 0));
        if (!c.records.empty()) {
            image.patchArea(pageStart(page) + 128, c.records);
        }
        leaveHeader(page, c.count, c.first, c.last);
        DebugCapture log;
        {
            TestDiskStorage reopened(image.path());
            ASSERT_TRUE(reopened.open(image.path().c_str(), true)) << c.count;
            EXPECT_TRUE(log.contains("[JOURNAL] Fail: ")) << c.count;
            EXPECT_EQ(reopened.journalingHandler().journalPage().itemCount(), 0u);
            checkConsistent(reopened);
        }
    }
}

TEST_F(JournalingTransactionHandlerTest, JournalOfAnotherTypeFailsTheOpen) {
    const uint32_t page = journalTrack().firstPage();
    storage.reset();
    // Overwrites the four-byte type tag at the start of the page. Unlike bad records, a page that
    // is not a journal makes the open throw.
    image.patchArea(pageStart(page), {'N', 'U', 'L', 'L'});
    TestDiskStorage reopened(image.path());
    try {
        reopened.open(image.path().c_str(), true);
        FAIL() << "opened";
    } catch (const VazavaException& e) {
        EXPECT_EQ(e.getCode(), VazavaException::JournalError);
    }
}

TEST_F(JournalingTransactionHandlerTest, UnreadableJournalFailsTheOpenAndIsKeptForTheNext) {
    const uint32_t journal = journalTrack().firstPage();
    takePage(12);
    leaveJournal({new ExtractFreePageTransactionLog(storage.get(), 12)});
    const uint64_t start = image.areaOffset() + pageStart(journal);
    {
        DebugCapture quiet;
        FaultDevice device;
        // The range covers exactly the journal page, so the failure comes from reading the
        // journal. The device goes out of scope with this block, and the reopen below can read the
        // page again.
        device.failReadsIn(start, start + PageSize);
        TestDiskStorage failing(image.path());
        EXPECT_THROW(failing.open(image.path().c_str(), true), SystemException);
    }
    // The count must survive the failed open, or the next one would have no record to replay.
    EXPECT_EQ(storedWord(journal, 20), 1u); // not blanked
    DebugCapture log;
    reopen();
    EXPECT_TRUE(log.contains("(commited)"));
}

TEST_F(JournalingTransactionHandlerTest, ReadOnlyOpenLeavesTheJournalAlone) {
    takePage(12);
    leaveJournal({new ExtractFreePageTransactionLog(storage.get(), 12)});
    // The snapshot spans everything from the image's start through the first four pages of the
    // storage area. It is compared after the reader is destroyed, so a write made on closing would
    // show as well.
    const std::vector<uint8_t> before =
        image.bytes(0, static_cast<uint32_t>(image.areaOffset() + 4096 + 4 * PageSize));
    {
        // Only checked: a journal with records refuses the storage.
        TestDiskStorage reader(image.path());
        EXPECT_FALSE(reader.open(image.path().c_str()));
        EXPECT_TRUE(reader.isReadOnly());
        EXPECT_TRUE(reader.isUnavailable());
    }
    EXPECT_EQ(image.bytes(0, static_cast<uint32_t>(before.size())), before);
}

TEST_F(JournalingTransactionHandlerTest, NoTransactionRunsOverAJournalNotReplayed) {
    const uint32_t journal = journalTrack().firstPage();
    takePage(12);
    leaveJournal({new ExtractFreePageTransactionLog(storage.get(), 12)});
    storage = std::make_unique<TestDiskStorage>(image.path());
    // An open that only checks does not replay: a journal with records refuses the storage.
    EXPECT_FALSE(storage->open(image.path().c_str(), true, Storage::CheckOnly));
    EXPECT_TRUE(storage->isUnavailable());
    storage->close(false);
    // Neither the refused open nor the close may clear the count, since the record still waits for
    // an open that replays it.
    EXPECT_EQ(storedWord(journal, 20), 1u);
}

TEST_F(JournalingTransactionHandlerTest, TransactionTooLargeForTheJournalIsRefusedWhole) {
    FreePageList freed;
    // Every second page is listed (2, 4, 6 up to 22000), so no two ranges touch and none can
    // merge. A journal page has 65536 - 128 = 65408 bytes for records, which is less than 6 bytes
    // for each of the 11000 ranges.
    for (uint32_t i = 0; i < 11000; ++i) {
        freed.addRange(2 * i + 2, 2 * i + 2);
    }
    const uint32_t freeBefore = storage->freePageCount();
    try {
        TrackDeletionTransaction(storage.get(), freed, PageType::Event).commit();
        FAIL() << "committed";
    } catch (const VazavaException& e) {
        EXPECT_EQ(e.getCode(), VazavaException::JournalError);
    }
    // The refusal must come before any change is applied: the free count is as before and the
    // journal holds no record.
    EXPECT_EQ(storage->freePageCount(), freeBefore);
    EXPECT_EQ(storedWord(journalTrack().firstPage(), 20), 0u);
}

TEST_F(JournalingTransactionHandlerTest, JournalIsMadeOnTheMediaTracksLastPageWhenNothingIsFree) {
    SuperBlock* superBlock = storage->superBlock();
    const uint32_t oldJournal = journalTrack().firstPage();
    Page first(superBlock, storage->pageCache());
    Page last(superBlock, storage->pageCache());
    // Pages 5 and 6 are made into a media track of two pages, linked both ways with checksums, so
    // that the track still has a page left after giving up its last one.
    first.create(PageType::Media, 5, 64, 0, 0, nullptr);
    last.create(PageType::Media, 6, 64, 5, first.checksum(), nullptr);
    first.setNext(6);
    first.setNextChecksum(last.checksum());
    first.save();
    last.save();
    superBlock->addTrack(PageType::Media, 0xFFFFFFFFu, 5, first.checksum());
    superBlock->updateTrackLast(PageType::Media, 6, last.checksum());
    // Without this entry the next open finds no journal and has to make one.
    superBlock->removeTrack(PageType::Journal);
    superBlock->save();
    IFreePageAllocator* allocator = storage->freePageAllocator();
    // The old journal page is freed first so that the loop takes it along with the rest. The loop
    // ends when allocate() returns 0, which means that no page is left to hand out.
    allocator->free(oldJournal);
    while (const uint32_t page = allocator->allocate()) {
        allocator->take(page);
    }
    allocator->flush();
    // Read before the unload, because the comparison at the end needs it after the page is gone.
    // Both pages are let go before the storage whose cache they use is destroyed.
    const uint32_t firstChecksum = first.checksum();
    first.unload();
    last.unload();
    storage.reset();

    storage = std::make_unique<TestDiskStorage>(image.path());
    ASSERT_TRUE(storage->open(image.path().c_str(), true, Storage::CheckOnly));
    // Page 6 has changed from media to journal, and the media track now ends at page 5 with that
    // page's checksum. This happens even though the open only checks.
    EXPECT_EQ(journalTrack().firstPage(), 6u);
    TrackListItem media;
    ASSERT_TRUE(storage->superBlock()->findTrack(PageType::Media, media));
    EXPECT_EQ(media.lastPage(), 5u);
    EXPECT_EQ(media.lastPageChecksum(), firstChecksum);
    EXPECT_EQ(storedWord(6, 0), 0x4C414E4Au);
}
