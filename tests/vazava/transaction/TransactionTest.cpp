/*
 * Commits each kind of transaction against a storage whose handler only takes notes, then compares
 * the texts of the records in the order they were handed over. RecordingStorage returns its own
 * RecordingHandler from transactionHandler(), so a commit ends up in that handler's add() and
 * commit(). The handler's answer decides whether the transaction succeeds or throws. The records
 * depend on the state of the storage, so the tests take pages or list tracks before they commit.
 */
#include "vazava/transaction/Transaction.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "basekit/FormatableBuffer.h"
#include "support/DiskImage.h"
#include "vazava/FreePageList.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/VazavaException.h"
#include "vazava/pager/Page.h"
#include "vazava/transaction/OverwriteTransaction.h"
#include "vazava/transaction/PageFlushTransaction.h"
#include "vazava/transaction/TrackDeletionTransaction.h"
#include "vazava/transaction/TransactionLog.h"
#include "vazava/transaction/TruncateAfterTransaction.h"

namespace {

// Keeps the text of every record it is handed and answers commits as told.
class RecordingHandler : public ITransactionHandler {
public:
    void init(Storage*) override {}
    void close() override {}
    void begin() override { ++begins; }
    // Only the text is kept. The pointer is neither stored nor deleted here, so the handler never
    // touches a record after this call.
    void add(TransactionLog* record) override {
        FormatableBuffer<256> text;
        texts.push_back(record->toText(text));
    }
    bool commit() override {
        ++commits;
        return answer;
    }
    void recover() override {}

    std::vector<std::string> texts;
    int begins = 0;
    int commits = 0;
    bool answer = true;
};

class RecordingStorage : public TestDiskStorage {
public:
    using TestDiskStorage::TestDiskStorage;
    // Closed while the handler still exists: the base's destructor comes after this class's members.
    ~RecordingStorage() override { close(false); }
    ITransactionHandler* transactionHandler() override { return &handler; }
    RecordingHandler handler;
};

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler sees only the transactions of a test, none of the storage's own log.
        storage.setLogEnabled(false);
        storage.open(image.path().c_str(), true);
        StorageFormatParameter parameter;
        parameter.pageSize = 65536;
        storage.format(parameter);
        // Waits until the storage is open and formatted. Page 6 of the event track is the page
        // that the tests flush, truncate after or overwrite up to.
        page.create(PageType::Event, 6, 64, 0, 0, nullptr);
    }

    // Both ends of a pair belong to the run: {5, 5} is page 5 alone and {7, 9} is three pages.
    static FreePageList runs(std::initializer_list<std::pair<uint32_t, uint32_t>> pairs) {
        FreePageList list;
        for (const auto& [first, last] : pairs) {
            list.addRange(first, last);
        }
        return list;
    }

    // The order of these members matters: the storage is built from the image's path and the page
    // from the storage's super block and cache. They are destroyed in reverse, so the page goes
    // first.
    DiskImage image{16, 65536};
    RecordingStorage storage{image.path()};
    Page page{storage.superBlock(), storage.pageCache()};
};

} // namespace

TEST_F(TransactionTest, EmptyOverwriteTouchesNoHandler) {
    // With no freed runs and a page that is not dirty there is nothing to journal, so not even
    // begin() is called.
    page.buffer().clearDirty();
    OverwriteTransaction transaction(&storage, FreePageList(), &page, true, true);
    transaction.commit();
    EXPECT_EQ(storage.handler.begins, 0);
    EXPECT_EQ(storage.handler.commits, 0);
}

TEST_F(TransactionTest, FreedRunsBecomeSinglePageAndIntervalRecordsInOrder) {
    TrackDeletionTransaction transaction(&storage, runs({{5, 5}, {7, 9}}), PageType::Event);
    transaction.commit();
    EXPECT_EQ(
        storage.handler.texts,
        (std::vector<std::string>{"AppendFreePage 5", "AppendFreePageInterval 7~9", "RemoveTrack EVNT"}));
}

TEST_F(TransactionTest, TruncationOfATakenPageHasNoExtractRecord) {
    // A page that is already taken needs no extract record. In the next test page 6 is still
    // consumable, which puts "ExtractFreePage 6" in front and makes four records instead of three.
    storage.freePageAllocator()->take(6);
    TruncateAfterTransaction transaction(&storage, runs({{7, 9}}), &page);
    transaction.commit();
    // The checksum is asked from the page at run time. The event track is not listed in the super
    // block, hence prev 0:0.
    FormatableBuffer<64> last("UpdateTrackLast EVNT 6:%u, prev 0:0", page.checksum());
    EXPECT_EQ(storage.handler.texts,
              (std::vector<std::string>{last.getString(), "AppendFreePageInterval 7~9", "FlushPage 6"}));
}

TEST_F(TransactionTest, TruncationOfAConsumablePageExtractsItFirst) {
    TruncateAfterTransaction transaction(&storage, runs({{8, 8}}), &page);
    transaction.commit();
    // Stops the test here if the count is wrong, so that texts[0] is not read from an empty
    // vector.
    ASSERT_EQ(storage.handler.texts.size(), 4u);
    EXPECT_EQ(storage.handler.texts[0], "ExtractFreePage 6");
}

TEST_F(TransactionTest, PageFlushHandsThreeRecordsInOrder) {
    PageFlushTransaction transaction(&storage, &page);
    transaction.commit();
    FormatableBuffer<64> last("UpdateTrackLast EVNT 6:%u, prev 0:0", page.checksum());
    EXPECT_EQ(storage.handler.texts,
              (std::vector<std::string>{"ExtractFreePage 6", last.getString(), "FlushPage 6"}));
}

TEST_F(TransactionTest, OverwriteRecordsTheNewFirstPageThenFreesThenFlushesHeaderOnly) {
    // Page 3 with checksum 33 becomes the "prev 3:33" of the record. It also lies in the freed run
    // 3 to 5, so the track has to name page 6 as its first before page 3 is given back.
    storage.superBlock()->addTrack(PageType::Event, 0xFFFFFFFFu, 3, 33);
    OverwriteTransaction transaction(&storage, runs({{3, 5}}), &page, true, true);
    transaction.commit();
    FormatableBuffer<64> first("UpdateTrackFirst EVNT 6:%u, prev 3:33", page.checksum());
    EXPECT_EQ(storage.handler.texts,
              (std::vector<std::string>{first.getString(), "AppendFreePageInterval 3~5",
                                        "FlushPage 6[header only]"}));
}

TEST_F(TransactionTest, FailedCommitsReachTheCaller) {
    storage.handler.answer = false;
    PageFlushTransaction flush(&storage, &page);
    try {
        flush.commit();
        // FAIL() returns from the test and throws nothing, so the handler below cannot swallow it.
        // The explicit try block is needed to look at the exception's code.
        FAIL() << "no exception";
    } catch (const VazavaException& e) {
        EXPECT_EQ(e.getCode(), VazavaException::JournalError);
    }
    TrackDeletionTransaction deletion(&storage, runs({{5, 5}}), PageType::Event);
    EXPECT_THROW(deletion.commit(), VazavaException);
}
