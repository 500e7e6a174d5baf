/*
 * Builds journal records and checks two things about them: the bytes and text they turn into, and
 * their effect on a storage. The first tests serialise records and read them back through
 * TransactionLog::create, which gets a buffer, an offset and an end. The later ones call apply(),
 * isApplied() and rollback() and compare the super block, the free page allocator or the page
 * headers of the fixture's storage. Track records carry the previous values of their track, so a
 * test that expects such values lists the track before it builds the record.
 */
#include "vazava/transaction/TransactionLog.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "basekit/FormatableBuffer.h"
#include "transaction/JournalFixture.h"
#include "vazava/IFreePageAllocator.h"
#include "vazava/pager/Page.h"
#include "vazava/transaction/AppendFreePageIntervalTransactionLog.h"
#include "vazava/transaction/AppendFreePageTransactionLog.h"
#include "vazava/transaction/ChangePageLinkTransactionLog.h"
#include "vazava/transaction/DeleteTrackTransactionLog.h"
#include "vazava/transaction/ExtractFreePageTransactionLog.h"
#include "vazava/transaction/FlushPageTransactionLog.h"
#include "vazava/transaction/UpdateTrackFirstTransactionLog.h"
#include "vazava/transaction/UpdateTrackLastTransactionLog.h"

namespace {

// Passed as the third argument of Buffer. With it the numbers come out high byte first, as the
// expected byte lists need; the factory tests pass 2 instead.
constexpr int32_t BigEndian = 1;

class TransactionLogTest : public JournalFixture {
protected:
    // The record serialised at the offset of a fresh big-endian buffer.
    std::vector<uint8_t> bytesOf(const TransactionLog& record, int32_t offset = 0) {
        // Filled with 0xCC so that a byte the record leaves unwritten differs from the zeros in
        // the expected lists.
        std::vector<uint8_t> bytes(512, 0xCC);
        Buffer buffer(bytes.data(), static_cast<int32_t>(bytes.size()), BigEndian);
        record.serializeAt(buffer, offset);
        // Cuts out exactly getSerializedSize() bytes, so a comparison with a list checks the
        // length too. The offset plus that size must stay within the 512 bytes.
        return std::vector<uint8_t>(bytes.begin() + offset,
                                    bytes.begin() + offset + record.getSerializedSize());
    }

    static std::string textOf(const TransactionLog& record) {
        FormatableBuffer<256> text;
        // The result is a string of its own, so it outlives the local buffer.
        return record.toText(text);
    }
};

} // namespace

TEST_F(TransactionLogTest, ExtractFreePageIsSixBytes) {
    ExtractFreePageTransactionLog record(storage.get(), 1);
    EXPECT_EQ(record.getSerializedSize(), 6);
    // Two bytes of kind, here 2, then four bytes of page number, here 1.
    EXPECT_EQ(bytesOf(record), (std::vector<uint8_t>{0x00, 0x02, 0x00, 0x00, 0x00, 0x01}));
}

TEST_F(TransactionLogTest, UpdateTrackLastBytesAndText) {
    // Gives the record a previous last page to carry: page 5 and checksum 7 come out as bytes 6 to
    // 13 and as "prev 5:7" in the text.
    storage->superBlock()->addTrack(PageType::Media, 0xFFFFFFFFu, 5, 7);
    UpdateTrackLastTransactionLog record(storage.get(), PageType::Media, 9, 11);
    // Kind 4 in two bytes, the four letters of the track type, then old page, old checksum, new
    // page and new checksum with four bytes each: 2 + 4 + 16 = 22.
    EXPECT_EQ(bytesOf(record), (std::vector<uint8_t>{0x00, 0x04, 'M', 'D', 'E', 'A', 0, 0, 0, 5, 0,
                                                     0,    0,    7,   0,   0,   0,   9, 0, 0, 0, 0x0B}));
    EXPECT_EQ(textOf(record), "UpdateTrackLast MDEA 9:11, prev 5:7");
}

TEST_F(TransactionLogTest, SizesAndTextsOfEveryKind) {
    // Declared before the cases because some records are given its address and must not outlive
    // it.
    Page page(storage->superBlock(), storage->pageCache());
    page.create(PageType::Event, 3, 64, 0, 0, nullptr);
    storage->superBlock()->addTrack(PageType::Timeline, 0xFFFFFFFFu, 2, 4);
    struct Case {
        std::unique_ptr<TransactionLog> record;
        int32_t size;
        const char* text;
    };
    // A FlushPage record has 134 bytes with or without the header-only flag: 2 for the kind, 4 for
    // the page number and 128 of page header. The interval takes 2 + 4 + 4 = 10. The Data track is
    // not listed in the super block, hence prev 0:0, while Timeline shows the 2:4 added above.
    Case cases[] = {
        {std::make_unique<FlushPageTransactionLog>(storage.get(), &page, false, false), 134, "FlushPage 3"},
        {std::make_unique<FlushPageTransactionLog>(storage.get(), &page, true, false), 134,
         "FlushPage 3[header only]"},
        {std::make_unique<ExtractFreePageTransactionLog>(storage.get(), 8), 6, "ExtractFreePage 8"},
        {std::make_unique<AppendFreePageTransactionLog>(storage.get(), 9), 6, "AppendFreePage 9"},
        {std::make_unique<UpdateTrackLastTransactionLog>(storage.get(), PageType::Data, 4, 5), 22,
         "UpdateTrackLast DATA 4:5, prev 0:0"},
        {std::make_unique<UpdateTrackFirstTransactionLog>(storage.get(), PageType::Timeline, 6, 7), 22,
         "UpdateTrackFirst TIML 6:7, prev 2:4"},
        {std::make_unique<DeleteTrackTransactionLog>(storage.get(), PageType::Bad), 6, "RemoveTrack BAD\x00"},
        {std::make_unique<AppendFreePageIntervalTransactionLog>(storage.get(), 10, 12), 10,
         "AppendFreePageInterval 10~12"},
        {std::make_unique<ChangePageLinkTransactionLog>(storage.get(), nullptr, &page, nullptr), 158,
         "ChangePageLinkTransactionLog pre(0), cur(3), next(0)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.record->getSerializedSize(), c.size) << c.text;
        // The expected string ends at the first NUL of the literal, so the \x00 behind BAD is not
        // part of it.
        EXPECT_EQ(textOf(*c.record), std::string(c.text)) << c.text;
    }
}

TEST_F(TransactionLogTest, RecordsPackAndReadBackThroughTheFactory) {
    Page page(storage->superBlock(), storage->pageCache());
    page.create(PageType::Event, 3, 64, 0, 0, nullptr);
    page.setItemCount(5);
    FlushPageTransactionLog flush(storage.get(), &page, true, false);
    UpdateTrackLastTransactionLog last(storage.get(), PageType::Event, 3, page.checksum());
    std::vector<uint8_t> bytes(1024, 0);
    Buffer buffer(bytes.data(), 1024, 2);
    buffer.setPosition(128);
    flush.serialize(buffer);
    last.serialize(buffer);
    // serialize() writes at the position and moves it on: 128 + 134 = 262 is where the second
    // record starts, and 262 + 22 = 284 is the end.
    EXPECT_EQ(buffer.position(), 128 + 134 + 22);

    std::unique_ptr<TransactionLog> first(TransactionLog::create(storage.get(), buffer, 128, 1024));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind(), FlushPageLog);
    EXPECT_EQ(textOf(*first), "FlushPage 3"); // the flags are not stored
    EXPECT_EQ(std::memcmp(static_cast<FlushPageTransactionLog*>(first.get())->header(), page.image(), 128),
              0);
    // The second record starts at an offset that is no multiple of 4.
    std::unique_ptr<TransactionLog> second(TransactionLog::create(storage.get(), buffer, 128 + 134, 1024));
    ASSERT_TRUE(second);
    EXPECT_EQ(textOf(*second), textOf(last));
}

TEST_F(TransactionLogTest, FactoryRefusesUnknownKindsAndRecordsPastTheEnd) {
    std::vector<uint8_t> bytes(300, 0);
    Buffer buffer(bytes.data(), 300, 2);
    buffer.putInt16At(0, 9);
    EXPECT_EQ(TransactionLog::create(storage.get(), buffer, 0, 300), nullptr);
    buffer.putInt16At(0, 0);
    EXPECT_EQ(TransactionLog::create(storage.get(), buffer, 0, 300), nullptr);
    buffer.putInt16At(200, FlushPageLog); // 134 bytes do not fit before 300
    EXPECT_EQ(TransactionLog::create(storage.get(), buffer, 200, 300), nullptr);
    // Only one byte is left before the end, too few for the two-byte kind.
    EXPECT_EQ(TransactionLog::create(storage.get(), buffer, 299, 300), nullptr);
    // A page outside the storage is no record to act on.
    buffer.putInt16At(0, ExtractFreePageLog);
    buffer.putInt32At(2, static_cast<int32_t>(Pages + 1));
    std::unique_ptr<TransactionLog> outside(TransactionLog::create(storage.get(), buffer, 0, 300));
    // The factory still returns a record for a page number that is out of range, so a reader has
    // to ask isWellFormed() before acting on it.
    ASSERT_TRUE(outside);
    EXPECT_FALSE(outside->isWellFormed());
}

TEST_F(TransactionLogTest, FlushPageIsAppliedOnlyWhenTheWholeHeaderIsOnDisk) {
    writeEvents(10);
    const uint32_t number = eventPages().back();
    Page page(storage->superBlock(), storage->pageCache());
    page.readHeader(number);
    std::vector<uint8_t> bytes(512, 0);
    Buffer buffer(bytes.data(), 512, 2);
    buffer.putInt16At(0, FlushPageLog);
    buffer.putInt32At(2, static_cast<int32_t>(number));
    // Buffer works directly on this vector, so the factory sees what is copied in here. The header
    // sits at 6, behind the kind and the page number.
    std::memcpy(&bytes[6], page.image(), 128);
    std::unique_ptr<TransactionLog> same(TransactionLog::create(storage.get(), buffer, 0, 512));
    EXPECT_TRUE(same->isApplied());
    // One differing header field is enough for the record to count as not applied. The first
    // record has already answered, so changing the shared bytes cannot touch its result.
    buffer.putInt32At(6 + Page::ItemCountAt, 11);
    std::unique_ptr<TransactionLog> other(TransactionLog::create(storage.get(), buffer, 0, 512));
    EXPECT_FALSE(other->isApplied());
}

TEST_F(TransactionLogTest, UpdateTrackLastOfAnUnlistedTrackRollsBackToNoTrack) {
    UpdateTrackLastTransactionLog record(storage.get(), PageType::Data, 5, 77);
    // Old values of 0:0 mean that the track was not listed. Rollback therefore has to remove the
    // track instead of storing page 0 as its last page.
    EXPECT_EQ(record.oldPage(), 0u);
    EXPECT_EQ(record.oldChecksum(), 0u);
    Page page(storage->superBlock(), storage->pageCache());
    page.create(PageType::Data, 5, 64, 0, 0, nullptr);
    storage->noteTrackLastPage(page);
    record.apply();
    EXPECT_TRUE(record.isApplied());
    EXPECT_TRUE(storage->superBlock()->hasTrack(PageType::Data));
    record.rollback();
    EXPECT_FALSE(storage->superBlock()->hasTrack(PageType::Data));
    // The storage answers for its tracks separately from the super block, and both must have
    // dropped this one.
    EXPECT_FALSE(storage->hasTrack(PageType::Data));
    EXPECT_FALSE(record.isApplied());
}

TEST_F(TransactionLogTest, FreePageRecordsApplyCheckAndRollBack) {
    IFreePageAllocator* allocator = storage->freePageAllocator();
    ASSERT_TRUE(allocator->isFree(20));
    ExtractFreePageTransactionLog extract(storage.get(), 20);
    EXPECT_FALSE(extract.isApplied());
    extract.apply();
    EXPECT_TRUE(extract.isApplied());
    EXPECT_FALSE(allocator->consumable(20));
    extract.rollback();
    EXPECT_TRUE(allocator->isFree(20));
    EXPECT_TRUE(allocator->consumable(20));

    AppendFreePageIntervalTransactionLog interval(storage.get(), 18, 21);
    // The interval includes both ends, 18 and 21. Its pages are taken first, because a record that
    // frees pages would look applied while they are still free.
    for (uint32_t page = 18; page <= 21; ++page) {
        allocator->take(page);
    }
    allocator->flush();
    EXPECT_FALSE(interval.isApplied());
    interval.apply();
    EXPECT_TRUE(interval.isApplied());
    interval.rollback();
    EXPECT_FALSE(allocator->isFree(19));
    EXPECT_FALSE(interval.isApplied());
}

TEST_F(TransactionLogTest, ChangePageLinkRollbackJoinsTheNeighboursAndBlanksThePage) {
    writeEvents(3 * EventsPerPage);
    reopen(Storage::CheckOnly);
    const std::vector<uint32_t> pages = eventPages();
    ASSERT_GE(pages.size(), 3u);
    Page previous(storage->superBlock(), storage->pageCache());
    Page current(storage->superBlock(), storage->pageCache());
    Page next(storage->superBlock(), storage->pageCache());
    previous.readHeader(pages[0]);
    current.readHeader(pages[1]);
    next.readHeader(pages[2]);
    ChangePageLinkTransactionLog record(storage.get(), &previous, &current, &next);
    // The record describes links that are already on disk, so it counts as applied without a call
    // of apply().
    EXPECT_TRUE(record.isApplied());
    record.rollback();
    Page joined(storage->superBlock(), storage->pageCache());
    // The headers are read again into another Page, since the three objects above were loaded
    // before the rollback.
    joined.readHeader(pages[0]);
    EXPECT_EQ(joined.next(), pages[2]);
    EXPECT_EQ(joined.nextChecksum(), next.checksum());
    joined.readHeader(pages[2]);
    EXPECT_EQ(joined.previous(), pages[0]);
    joined.readHeader(pages[1]);
    EXPECT_EQ(joined.itemCount(), 0u);
    EXPECT_EQ(joined.previous(), 0u);
    EXPECT_FALSE(record.isApplied());
}
