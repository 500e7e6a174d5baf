/*
 * Exercises a storage on a file through its whole life: format, write, close and reopen, plus the
 * refusals and failures along the way. A test usually lets formatNew open the new file and format
 * it, then writes through a track and checks pages, counters, listener calls, device writes or
 * debug text. Format takes no path, so it works on the file of the open before it, even though
 * that open reports false. The tests that steer time replace the tick source and the storage's UTC
 * clock together. The file belongs to the fixture and outlives the storages declared in a test, so
 * a second storage can read what the first one left.
 */
#include "vazava/Storage.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/sys/TickClock.h"
#include "support/DebugCapture.h"
#include "support/FaultDevice.h"
#include "support/StorageFile.h"
#include "support/TestStorage.h"
#include "vazava/AutoIncreasingFreePageAllocator.h"
#include "vazava/aio/AIOContext.h"
#include "vazava/transaction/NullTransactionHandler.h"
#include "vazava/EventElement.h"
#include "vazava/IStorageListener.h"
#include "vazava/MediaElement.h"
#include "vazava/VazavaException.h"

namespace {

constexpr uint32_t PageSize = 65536;

// Counts the notifications and keeps the last values passed, so a test can check both that a call
// came and how often. The storage is given a plain pointer to it and does not own it.
class Recorder : public IStorageListener {
public:
    void onSpaceChanged(Storage&, uint32_t freePages, uint32_t) override { lastFree = freePages, ++spaceChanges; }
    void onFormatStarted(Storage&) override { ++formatStarted; }
    void onFormatFinished(Storage&) override { ++formatFinished; }
    void onRecordingSectionChanged(Storage&, uint32_t section) override { lastSection = section; }
    void onPageSaving(Storage&, Page*, bool) override { ++saving; }
    void onPageSaved(Storage&, Page*, bool) override { ++saved; }
    int spaceChanges = 0, formatStarted = 0, formatFinished = 0, saving = 0, saved = 0;
    uint32_t lastFree = 0;
    uint32_t lastSection = 0;
};

// A storage kind that keeps a plain track of its own for the log's type.
class OwnLogTrackStorage : public TestStorage {
public:
    OwnLogTrackStorage() { setLogEnabled(true); }
    // Closing has to happen here and not in a base destructor: by then _log would be destroyed and
    // track() would no longer dispatch to this class.
    ~OwnLogTrackStorage() override { close(false); }

protected:
    // Only the log type is diverted; the other types still get the tracks of TestStorage.
    Track* track(const PageType& type) override {
        return type == PageType::Log ? &_log : TestStorage::track(type);
    }

private:
    RecordTrack _log{PageType::Log, 64};
};

// A storage kind that leaves its tracks as they are when it is destroyed.
class LeftOpenStorage : public Storage {
public:
    // The limit of 20 pages matches the 20 pages counted in size(); change both together.
    LeftOpenStorage() { _allocator.setLimit(20); }
    int32_t openHandle(const char* path, bool readOnly) override {
        return AIOContext::instance()->openHandle(path, readOnly);
    }
    uint64_t baseOffset() override { return 0; }
    uint32_t ioBlockSize() override { return 512; }
    IFreePageAllocator* kindFreePageAllocator() override { return &_allocator; }
    // 4096 + 20 * 65536 = 1314816 bytes. The ull suffix makes the product 64 bits wide.
    uint64_t size() override { return 4096 + 20ull * PageSize; }
    ITransactionHandler* transactionHandler() override { return NullTransactionHandler::instance(); }
    std::unique_ptr<IOverwritePreparer> createOverwritePreparer() override {
        return std::make_unique<NullOverwritePreparer>();
    }
    bool canOverwrite() override { return false; }

private:
    AutoIncreasingFreePageAllocator _allocator;
};

class StorageTest : public ::testing::Test {
protected:
    // The size has to be set before the format, which takes its page count from it. The extra 4096
    // bytes come on top of the pages. The cast selects the overload below; without it the call
    // would pick this one again and recurse without end.
    void formatNew(TestStorage& storage, uint32_t pages = 20) {
        storage.setStorageSize(4096 + uint64_t{pages} * PageSize, PageSize);
        formatNew(static_cast<Storage&>(storage));
    }
    void formatNew(Storage& storage) {
        EXPECT_FALSE(storage.open(file.path().c_str(), true)); // a new file holds no storage yet
        StorageFormatParameter parameter;
        parameter.pageSize = PageSize;
        parameter.recorderType = RecorderType::Backup;
        parameter.description = "lobby";
        storage.format(parameter);
    }

    // Builds the same element for the same key each time, so a reader can recreate what was
    // written and compare. The channel bit cycles through four values and the second through
    // sixty: key 61 gives bit 1 and second 1. Times therefore repeat and step back at key 60, and
    // only the media ID is unique.
    EventElement event(uint64_t key) {
        EventElement element;
        element.setType(1);
        element.setMediaID(key);
        element.setChannel(BitMask32(1u << (key % 4)));
        element.setDateTime(DateTime(2024, 5, 1, 10, 0, static_cast<int32_t>(key % 60), 0));
        return element;
    }

    StorageFile file;
};

} // namespace

TEST_F(StorageTest, FormatWriteCloseReopen) {
    UniqueID storageID;
    {
        TestStorage storage;
        Recorder listener;
        storage.addListener(&listener);
        formatNew(storage);
        EXPECT_EQ(listener.formatStarted, 1);
        EXPECT_EQ(listener.formatFinished, 1);
        EXPECT_FALSE(storage.isUnavailable());
        // (4096 + 1310720 - 8192) / 65536 is 19.94, and the division rounds down to 19: a page
        // that fits only in part is not counted.
        EXPECT_EQ(storage.pageCount(), (4096 + 20 * PageSize - 8192) / PageSize);
        EXPECT_EQ(storage.recorderType(), RecorderType::Backup);
        Track& events = storage.addTrack(PageType::Event, 64);
        for (uint64_t key = 1; key <= 100; ++key) {
            events.write(event(key));
        }
        EXPECT_GT(listener.spaceChanges, 0);
        storageID = storage.storageID();
        EXPECT_TRUE(storage.close(true));
        EXPECT_GT(listener.saved, 0);
        // Equal counts show that each save announced was also reported as finished.
        EXPECT_EQ(listener.saving, listener.saved);
    }
    TestStorage reopened;
    // The track is added before the open here, so that it is already in place when the storage is
    // read.
    Track& events = reopened.addTrack(PageType::Event, 64);
    ASSERT_TRUE(reopened.open(file.path().c_str()));
    EXPECT_EQ(reopened.storageID(), storageID);
    EXPECT_TRUE(reopened.hasTrack(PageType::Event));
    // The first record of page 1 starts at offset 128, behind the page header. It is the same 128
    // that the records-per-page sum in the full-storage test subtracts.
    ASSERT_TRUE(events.seek(PagePosition(1, 128)));
    EventElement read;
    int32_t status = 0;
    ASSERT_TRUE(events.current(read, status));
    // Keys were written without gaps from 1, so a simple counter shows a lost, doubled or
    // misplaced record. After record 100 it stands at 101, which the last check relies on to prove
    // that reading did not end early.
    uint64_t expected = 1;
    do {
        EXPECT_EQ(read.mediaID(), expected);
        EXPECT_EQ(read.dateTime(), event(expected).dateTime());
        ++expected;
    } while (events.next(read, status));
    EXPECT_EQ(status, TrackEnd);
    EXPECT_EQ(expected, 101u);
}

TEST_F(StorageTest, OpenRefusesWhatIsNoStorage) {
    TestStorage storage;
    EXPECT_FALSE(storage.open(file.path().c_str())); // empty file
    EXPECT_TRUE(storage.isUnavailable());
    // Now the file has 8192 bytes of content, so the refusal must come from what they hold and not
    // from a short file. The same storage object is used again, so a failed open must not block
    // the next one.
    file.patch(0, std::vector<uint8_t>(8192, 'x'));
    EXPECT_FALSE(storage.open(file.path().c_str())); // no magic
    EXPECT_TRUE(storage.isUnavailable());
    EXPECT_FALSE(storage.open((file.path() + ".missing").c_str()));
    EXPECT_TRUE(storage.close(true));
}

TEST_F(StorageTest, CloseOfANeverOpenedStorageIsDone) {
    TestStorage storage;
    EXPECT_TRUE(storage.close(true));
}

TEST_F(StorageTest, PageCountComesFromTheStorageSize) {
    TestStorage storage;
    // 2^30 / 524288 would be exactly 2048 pages, but 8192 bytes are taken off first, which leaves
    // 2047 whole ones.
    storage.setStorageSize(1ULL << 30, 524288);
    EXPECT_FALSE(storage.open(file.path().c_str(), true));
    StorageFormatParameter parameter;
    storage.format(parameter);
    EXPECT_EQ(storage.pageCount(), 2047u);
    EXPECT_EQ(storage.capacity(), 2047ULL * 524288);
}

TEST_F(StorageTest, FormatRefusesPageSizesThatCannotBeUsed) {
    TestStorage storage;
    Recorder listener;
    storage.addListener(&listener);
    storage.setStorageSize(1 << 20, 0);
    // The result is not checked because an open of the new file is expected to fail; it is needed
    // only to give format its file.
    storage.open(file.path().c_str(), true);
    StorageFormatParameter parameter;
    parameter.pageSize = 6000;
    EXPECT_THROW(storage.format(parameter), SystemException);
    EXPECT_TRUE(storage.isUnavailable());
    // The finished call comes even when format throws, so a listener that began waiting at the
    // start is released.
    EXPECT_EQ(listener.formatFinished, 1);
}

TEST_F(StorageTest, MediaIDsContinueFromTheStoredBase) {
    TestStorage storage;
    formatNew(storage);
    EXPECT_EQ(storage.nextMediaID(), 1u);
    // This sets the next ID to hand out, so the last one reads as 50 - 1 = 49.
    storage.raiseNextMediaID(50);
    EXPECT_EQ(storage.lastMediaID(), 49u);
    storage.raiseNextMediaID(10); // never backwards
    EXPECT_EQ(storage.nextMediaID(), 50u);
}

namespace {
// Drives the tick counter and the wall clock by hand and independently, so a test can let them
// drift apart. The callbacks capture this, so the object has to stay in place for as long as the
// clocks are read.
class ManualClocks {
public:
    ManualClocks(TestStorage& storage, const DateTime& wall) : _wall(wall) {
        // The tick source is set for the whole process, not for this storage, so the destructor
        // has to clear it or later tests would read a destroyed object.
        platform::sys::setTickSource([this] { return _tick; });
        storage.setUtcClock([this] { return _wall; });
    }
    ~ManualClocks() { platform::sys::setTickSource({}); }
    // Ticks are milliseconds and the wall clock moves in seconds, so (1000, 1) keeps both in step.
    // A negative second value sets the wall clock back; ticks can only grow.
    void advance(uint32_t milliseconds, int32_t wallSeconds) {
        _tick += milliseconds;
        _wall = _wall.addSeconds(wallSeconds);
    }
    const DateTime& wall() const { return _wall; }

private:
    uint32_t _tick = 1000;
    DateTime _wall;
};
} // namespace

TEST_F(StorageTest, TimeStampBasisCountsAcrossCloseAndOpen) {
    const DateTime start(2024, 6, 1, 8, 0, 0, 0);
    {
        TestStorage storage;
        ManualClocks clocks(storage, start);
        formatNew(storage);
        storage.close(true);
    }
    TestStorage storage;
    // The tick starts at 1000 again, as it did in the first run, so the 90 seconds can come only
    // from the wall clock measured against the time stored in the file.
    ManualClocks clocks(storage, start.addSeconds(90));
    DebugCapture capture;
    ASSERT_TRUE(storage.open(file.path().c_str(), true));
    EXPECT_TRUE(capture.contains("[OPEN] diff_time_stamp = 90"));
    EXPECT_EQ(storage.timeStampBasis(), 90u);
}

TEST_F(StorageTest, BootTimeAheadOfTheClockKeepsTheCounter) {
    TestStorage storage;
    formatNew(storage);
    // The boot time lies ahead of the present, so the time passed since then would be negative.
    // The stored counter of 777 must be taken over as it is, with nothing added.
    storage.superBlock()->setTimeStampBasis(DateTime(2037, 1, 1, 0, 0, 0, 0), 777);
    storage.superBlock()->save();
    storage.close(false);
    DebugCapture capture;
    ASSERT_TRUE(storage.open(file.path().c_str(), true));
    EXPECT_EQ(storage.timeStampBasis(), 777u);
    // The expected text ends at the bracket because the current time that follows is not set by
    // this test.
    EXPECT_TRUE(capture.contains("[OPEN] boot_time (2037/01/01 00:00:00) >= current_time ("));
}

TEST_F(StorageTest, ClockChangesAreNoticedAndSavedAtOnce) {
    TestStorage storage;
    ManualClocks clocks(storage, DateTime(2024, 6, 1, 8, 0, 0, 0));
    formatNew(storage);
    const uint32_t basis = storage.timeStampBasis();
    clocks.advance(1000, 1); // in step
    storage.checkTimeChange();
    EXPECT_EQ(storage.timeStampBasis(), basis + 1);

    DebugCapture capture;
    // Created after the step above, so the writes counted at the end belong to the clock changes
    // only.
    FaultDevice device;
    clocks.advance(0, 1); // the wall clock one second ahead of the counter is tolerated
    storage.checkTimeChange();
    EXPECT_FALSE(capture.contains("[TIME CHANGE]"));
    clocks.advance(0, 1); // two seconds ahead are a clock change
    storage.checkTimeChange();
    EXPECT_EQ(storage.timeStampBasis(), basis + 1);
    EXPECT_TRUE(capture.contains("[TIME CHANGE] 2024/06/01 08:00:03"));

    clocks.advance(1000, -3600); // the wall clock goes back an hour; the counter goes on
    storage.checkTimeChange();
    EXPECT_EQ(storage.timeStampBasis(), basis + 2);
    EXPECT_TRUE(capture.contains("[TIME CHANGE] 2024/06/01 07:00:03"));
    // Two writes for three checks show that the tolerated one-second lead did not touch the disk.
    const auto writes = device.writes();
    ASSERT_EQ(writes.size(), 2u); // the first block, once per change
    EXPECT_EQ(writes[1].offset, 0u);
    EXPECT_EQ(writes[1].length, 512u);
    // Read back through a separate block object, so the values come from the file and not from the
    // storage's memory. Boot time and counter have to be saved as a pair, since the next open
    // derives the elapsed time from them.
    SuperBlock onDisk;
    onDisk.load(file.handle(), 0, 512);
    EXPECT_EQ(onDisk.timeStampBasis(), basis + 2);
    EXPECT_EQ(onDisk.bootTime(), DateTime(2024, 6, 1, 7, 0, 3, 0));
}

TEST_F(StorageTest, FullStorageRefusesANewPage) {
    TestStorage storage;
    formatNew(storage, 2);
    Track& events = storage.addTrack(PageType::Event, 64);
    // (65536 - 128) / 64 = 1022 records, so the loop writes 2044 and fills two pages exactly. One
    // record more needs a third page.
    const uint32_t perPage = (PageSize - 128) / 64;
    for (uint64_t key = 1; key <= 2 * perPage; ++key) {
        events.write(event(key));
    }
    try {
        events.write(event(9999));
        ADD_FAILURE() << "a third page was handed out";
    } catch (const VazavaException& e) {
        EXPECT_EQ(e.getCode(), VazavaException::NotEnoughSpace);
    }
    EXPECT_EQ(storage.freePageCount(), 0u);
}

TEST_F(StorageTest, FailedPageWriteRaisesSystemException) {
    TestStorage storage;
    formatNew(storage);
    Track& events = storage.addTrack(PageType::Event, 64);
    events.write(event(1));
    FaultDevice device;
    // Zero writes are let through, so the very first one fails. The event was written before the
    // device was put in, and flushAll has to bring its page to disk.
    device.failWritesAfter(0);
    EXPECT_THROW(storage.flushAll(), SystemException);
}

TEST_F(StorageTest, TheStorageDumpsAtOpen) {
    {
        TestStorage storage;
        formatNew(storage);
        storage.close(true);
    }
    DebugCapture capture;
    TestStorage storage;
    ASSERT_TRUE(storage.open(file.path().c_str()));
    // These lines are compared to the character, spelling and padding included. BKUP, 64K and
    // lobby reflect the values formatNew passes to format.
    EXPECT_TRUE(capture.contains("Record Type      : BKUP"));
    EXPECT_TRUE(capture.contains("Endian           : Little Endian"));
    EXPECT_TRUE(capture.contains("Page Size        : 64K"));
    EXPECT_TRUE(capture.contains("Stroage ID       : "));
    EXPECT_TRUE(capture.contains("Description      : lobby"));
    EXPECT_TRUE(capture.contains(" NO TRACK"));
}

TEST_F(StorageTest, SectionChangeFlushesMediaAndTellsTheListeners) {
    TestStorage storage;
    formatNew(storage);
    Recorder listener;
    storage.addListener(&listener);
    Track& media = storage.mediaTrack();
    MediaElement frame;
    frame.setMediaID(1);
    media.write(frame);
    // Without a dirty page beforehand the check after the section change would prove nothing.
    ASSERT_TRUE(media.currentPage()->isDirty());
    DebugCapture capture;
    storage.recordingSectionChanged(7);
    EXPECT_FALSE(media.currentPage()->isDirty());
    EXPECT_EQ(listener.lastSection, 7u);
    EXPECT_TRUE(capture.contains("Storage::recordingSectionChanged(): 7"));
    storage.removeListener(&listener);
    // The listener is gone by now, so it must still hold 7 after the change to 8.
    storage.recordingSectionChanged(8);
    EXPECT_EQ(listener.lastSection, 7u);
}

// Under the sanitizers a page handed back to a cache that is already gone fails these tests.
TEST_F(StorageTest, AStorageDestroyedWithPagesInItsTracksHandsThemBackToALiveCache) {
    auto storage = std::make_unique<LeftOpenStorage>();
    formatNew(*storage);
    MediaElement frame;
    frame.setMediaID(1);
    storage->mediaTrack().write(frame);
    storage->logInfo("a line", false);
    // Both tracks must hold a page here, or destroying the storage would have nothing to hand
    // back.
    ASSERT_NE(storage->mediaTrack().currentPage(), nullptr);
    ASSERT_NE(storage->logTrack().currentPage(), nullptr);
    storage.reset();
}

TEST_F(StorageTest, TheLogWritesOnlyToTheTrackTheStorageKindGivesForIt) {
    OwnLogTrackStorage storage;
    formatNew(storage);
    storage.logInfo("a line", true);
    // The storage's own log track stays unused: nothing of it outlives the close that empties the cache.
    EXPECT_EQ(storage.logTrack().currentPage(), nullptr);
    EXPECT_TRUE(storage.close(true));
    EXPECT_EQ(storage.logTrack().currentPage(), nullptr);
}
