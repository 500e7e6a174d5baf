/*
 * Drives the log, info and bad-page tracks of a storage kept in a file, and checks both what they
 * hold in memory and what a reopen reads back. A log call becomes one or more 64-byte records in a
 * ring page, which the fixture copies out oldest first. An info call becomes a key and value item
 * that is rewritten in place and later gathered into a map. Tests that replace or reopen the
 * storage and then log must switch the log on again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "support/StorageFixture.h"
#include "vazava/BadTrack.h"
#include "vazava/InfoTrack.h"
#include "vazava/LogTrack.h"
#include "support/RecordingWriter.h"
#include "vazava/Storage.h"

namespace {

class SmallTracksTest : public StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        // Comes after the base SetUp, so that the fixture's storage is there to be switched.
        storage->setLogEnabled(true);
    }

    // Copies the records out by value, from index 0 (the oldest) up to the newest. The result is a
    // snapshot: it stays the same while later lines go into the ring, so a test can compare before
    // and after.
    std::vector<LogElement> logRecords() {
        std::vector<LogElement> out;
        CircularPage& ring = storage->logTrack().ring();
        for (uint32_t i = 0; i < ring.itemCount(); ++i) {
            LogElement element;
            element.deserializeAt(ring.buffer(), static_cast<int32_t>(ring.itemOffset(i)));
            out.push_back(element);
        }
        return out;
    }
};

} // namespace

// A line of 100 characters is stored as 47 + 47 + 6, and its three records share one sequence
// number and count their parts from 0. The empty line stores no record but still uses up a number.
TEST_F(SmallTracksTest, LogLinesAreCutInPartsOf47) {
    struct Case {
        size_t length;
        std::vector<size_t> parts;
    };
    for (const Case& test : std::vector<Case>{{10, {10}}, {47, {47}}, {48, {47, 1}}, {100, {47, 47, 6}}, {0, {}}}) {
        const size_t before = logRecords().size();
        const uint32_t sequence = storage->logTrack().sequence();
        storage->logWarning(std::string(test.length, 'x').c_str(), false);
        const std::vector<LogElement> records = logRecords();
        ASSERT_EQ(records.size() - before, test.parts.size()) << test.length;
        EXPECT_EQ(storage->logTrack().sequence(), sequence + 1) << test.length;
        for (size_t i = 0; i < test.parts.size(); ++i) {
            // Counting on from the old size holds while the ring has room. The cases add 1 + 1 + 2
            // + 3 + 0 = 7 records in all.
            const LogElement& record = records[before + i];
            EXPECT_EQ(record.part, i);
            EXPECT_EQ(record.level, 1);
            EXPECT_EQ(record.sequence, sequence + 1);
            EXPECT_EQ(std::string(record.text).size(), test.parts[i]);
        }
    }
}

TEST_F(SmallTracksTest, FullLogRingDropsTheOldestAndSurvivesReopen) {
    const uint32_t capacity = (PageSize - 128) / 64;
    // Each line is short enough for a single record, so five lines more than fit push out five
    // records or more. The last number written is capacity + 4.
    for (uint32_t i = 0; i < capacity + 5; ++i) {
        storage->logInfo(("line " + std::to_string(i)).c_str(), false);
    }
    std::vector<LogElement> records = logRecords();
    ASSERT_EQ(records.size(), capacity);
    EXPECT_EQ(std::string(records.back().text), "line " + std::to_string(capacity + 4));
    const uint32_t sequence = storage->logTrack().sequence();
    reopen(true, {});
    storage->setLogEnabled(true);
    storage->logInfo("after", true);
    // The numbering goes on from the stored ring (the open logs lines of its own too).
    EXPECT_GT(storage->logTrack().sequence(), sequence);
    records = logRecords();
    ASSERT_EQ(records.size(), capacity);
    EXPECT_EQ(std::string(records.back().text), "after");
}

// The item count is taken once both keys exist, so the two later writes of "Password" would show
// as extra items if they appended. Keys and values of 40 characters come back with 31. An unknown
// key leaves the caller's string as it was.
TEST_F(SmallTracksTest, InfoKeysAreRewrittenInPlaceAndCut) {
    storage->writeInfo("Password", "one", true);
    storage->writeInfo("VideoInNum", "16", true);
    const uint32_t items = storage->infoTrack().currentPage()->itemCount();
    storage->writeInfo("Password", "two", true);
    storage->writeInfo("Password", "three", true);
    EXPECT_EQ(storage->infoTrack().currentPage()->itemCount(), items);
    const std::string longKey(40, 'k');
    storage->writeInfo(longKey.c_str(), std::string(40, 'v').c_str(), true);
    std::string value = "untouched";
    EXPECT_FALSE(storage->infoValue("Unknown", value));
    EXPECT_EQ(value, "untouched");
    reopen(false, {});
    std::map<std::string, std::string> values;
    storage->infoValues(values);
    EXPECT_EQ(values, (std::map<std::string, std::string>{
                          {"Password", "three"}, {"VideoInNum", "16"}, {std::string(31, 'k'), std::string(31, 'v')}}));
}

// Three keys more than one page holds force a second page, so both the listing and the rewrite
// have to look beyond the current one.
TEST_F(SmallTracksTest, InfoKeysOfEveryPageSurviveAndChange) {
    const uint32_t perPage = (PageSize - 128) / 64;
    for (uint32_t i = 0; i < perPage + 3; ++i) {
        storage->writeInfo(("key" + std::to_string(i)).c_str(), "old", false);
    }
    storage->flushAll();
    reopen(true, {});
    std::map<std::string, std::string> values;
    storage->infoValues(values);
    EXPECT_EQ(values.size(), perPage + 3);
    // key0 lies on the first page, no longer the current one.
    storage->writeInfo("key0", "new", true);
    reopen(false, {});
    std::string value;
    // The value is read by key because the size of the map alone cannot tell a rewritten key from
    // an old one.
    ASSERT_TRUE(storage->infoValue("key0", value));
    EXPECT_EQ(value, "new");
    values.clear();
    storage->infoValues(values);
    EXPECT_EQ(values.size(), perPage + 3);
}

TEST_F(SmallTracksTest, FormatWritesTheInfoMap) {
    // The old storage is closed first, since the new object opens the same file.
    storage->close(true);
    storage = std::make_unique<TestStorage>();
    storage->setStorageSize(4096 + 64ull * PageSize, PageSize);
    storage->open(file.path().c_str(), true);
    StorageFormatParameter parameter;
    parameter.pageSize = PageSize;
    parameter.info = {{"AudioInNum", "4"}, {"Password", "secret"}};
    storage->format(parameter);
    reopen(false, {});
    std::map<std::string, std::string> values;
    storage->infoValues(values);
    // Equality also shows that formatting adds no keys of its own.
    EXPECT_EQ(values, parameter.info);
}

TEST_F(SmallTracksTest, BadPagesAreListedUntilThePageIsFull) {
    BadTrack& bad = storage->badTrack();
    EXPECT_TRUE(bad.registerBadPage(7));
    EXPECT_TRUE(bad.registerBadPage(9));
    EXPECT_EQ(bad.currentPage()->itemCount(), 2u);
    BadElement first;
    bad.currentPage()->readFirstItem(first);
    EXPECT_EQ(first.page, 7u);
}

TEST_F(SmallTracksTest, FullDiskWithoutALogPageLogsNothing) {
    // This storage replaces the one from SetUp. Its log is switched on after the disk is full, so
    // that the log has not taken a page earlier.
    storage = format(6, TestStorage::FixedSize);
    RecordingWriter writer(*storage);
    // The bound of 1000 ends the loop even if the free pages never run out.
    for (uint32_t s = 0; storage->freePageCount() != 0 && s < 1000; ++s) {
        writer.writeGroups(DateTime(2024, 5, 1, 10, 0, 0, 0).addSeconds(s), 1, 4, 1, 8000);
    }
    ASSERT_EQ(storage->freePageCount(), 0u);
    const std::vector<TimelineElement> timeline = storedTimeline(*storage);
    storage->setLogEnabled(true);
    storage->logInfo("first line", true);
    EXPECT_TRUE(logRecords().empty());
    EXPECT_FALSE(storage->hasTrack(PageType::Log));
    // Nothing of the recording was given up for the log.
    EXPECT_EQ(storedTimeline(*storage).size(), timeline.size());
}

// Lines appended on one thread while another flushes the log: every line in memory reaches the disk (a
// flush that saved and cleared the page's dirty ranges while a line went in would lose that line).
TEST_F(SmallTracksTest, LogLinesWrittenWhileAnotherThreadFlushesAllReachTheDisk) {
    // Being a constexpr, it can be read in the lambda without a capture.
    constexpr int Lines = 400;
    storage->logInfo("first", false); // the log's page is there before the threads
    std::thread appender([this] {
        for (int i = 0; i < Lines; ++i) {
            storage->logInfo(("appended " + std::to_string(i)).c_str(), false);
        }
    });
    for (int i = 0; i < Lines / 4; ++i) {
        storage->logInfo(("flushed " + std::to_string(i)).c_str(), true);
    }
    // Joining first makes "last" the newest line, and its flush comes after every append. It also
    // keeps the snapshot from reading the ring while it grows.
    appender.join();
    storage->logInfo("last", true);
    std::vector<std::string> written;
    for (const LogElement& record : logRecords()) {
        written.emplace_back(record.text);
    }
    reopen(true, {});
    storage->setLogEnabled(true);
    storage->logInfo("reopened", false); // loads the stored ring
    std::vector<std::string> stored;
    for (const LogElement& record : logRecords()) {
        stored.emplace_back(record.text);
    }
    // The stored ring ends in the lines written before (the oldest may have made room for the open's).
    const auto last = std::find(stored.begin(), stored.end(), "last");
    ASSERT_NE(last, stored.end());
    const std::vector<std::string> kept(stored.begin(), last + 1);
    ASSERT_GT(kept.size(), static_cast<size_t>(Lines));
    // Compares the kept lines with the same number of lines from the end of the snapshot. If the
    // reopen pushed out the two oldest of 502, the other 500 must match in order.
    EXPECT_EQ(kept, std::vector<std::string>(written.end() - static_cast<std::ptrdiff_t>(kept.size()), written.end()));
}
