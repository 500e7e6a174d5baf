/*
 * Writes data records at chosen times and checks the index records that the storage makes from
 * them. Level 0 starts an hour, 1 a minute and 2 a step of ten seconds; data records that come
 * sooner are held back. The helpers write one record, read the whole index back and reduce it to
 * its levels. The later tests search by level and reopen the storage, where the index has to give
 * the same answers or be mended.
 */
#include "vazava/DataIndexTrack.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/StorageFixture.h"
#include "vazava/Storage.h"
#include "vazava/util/StorageUtility.h"
#include "vazava/util/TrackIterator.h"

namespace {

class DataIndexTrackTest : public StorageFixture {
protected:
    void write(const DateTime& time, int8_t gx = 0) {
        DataElement element;
        element.setDateTime(time);
        // The y reading is the negative of x, so a test can see that axes and signs are kept
        // apart.
        element.setGSensor(gx, static_cast<int8_t>(-gx), 1);
        element.setVehicleState(5);
        storage->writeData(element);
    }

    std::vector<DataIndexElement> index() {
        // Brings written index records to where the iterator reads them. It does not release a
        // record that is still held back, as the cases without a stop show.
        storage->flushAll();
        std::vector<DataIndexElement> out;
        TrackIterator it(storage.get(), PageType::DataIndex);
        it.seek(StorageUtility(storage.get()).firstPosition(PageType::DataIndex));
        DataIndexElement element;
        while (it.isValid() && it.read(element)) {
            out.push_back(element);
            it.next();
        }
        return out;
    }

    static std::vector<uint32_t> levels(const std::vector<DataIndexElement>& records) {
        std::vector<uint32_t> out;
        for (const DataIndexElement& r : records) {
            out.push_back(r.scaleType);
        }
        return out;
    }

    static DateTime at(int day, int hour, int minute, int second) {
        return DateTime(2024, 7, day, hour, minute, second, 0);
    }
};

} // namespace

TEST_F(DataIndexTrackTest, LevelsFollowHourMinuteAndTenSeconds) {
    struct Case {
        const char* name;
        std::vector<DateTime> times;
        // Stops the recording after the writes, which brings out a record still held back.
        bool stop;
        std::vector<uint32_t> levels;
    };
    // A held back record is written when the minute changes or the recording stops. If the next
    // record is ten seconds or more after the last indexed one, that one is indexed instead:
    // 9:00:03 is dropped when 9:00:15 arrives.
    const std::vector<Case> cases = {
        {"first record", {at(1, 9, 0, 0)}, false, {0}},
        {"held back within ten seconds", {at(1, 9, 0, 0), at(1, 9, 0, 3), at(1, 9, 0, 6)}, false, {0}},
        {"held back written at stop", {at(1, 9, 0, 0), at(1, 9, 0, 3)}, true, {0, 2}},
        {"held back dropped by a gap", {at(1, 9, 0, 0), at(1, 9, 0, 3), at(1, 9, 0, 15)}, false, {0, 2}},
        {"held back written at a new minute", {at(1, 9, 0, 0), at(1, 9, 0, 3), at(1, 9, 1, 0)}, false, {0, 2, 1}},
        {"new hour", {at(1, 9, 0, 0), at(1, 10, 0, 0)}, false, {0, 0}},
        // The same hour of another date is another hour.
        {"new date same hour", {at(1, 9, 0, 0), at(2, 9, 0, 0)}, false, {0, 0}},
    };
    for (const Case& test : cases) {
        // A new storage for each case, so no hour or held back record carries over from the case
        // before.
        storage = format();
        for (const DateTime& time : test.times) {
            write(time);
        }
        if (test.stop) {
            storage->stopRecording();
        }
        const std::vector<DataIndexElement> records = index();
        EXPECT_EQ(levels(records), test.levels) << test.name;
        ASSERT_FALSE(records.empty());
        // The first record has no hour record before it, and page number 0 says so.
        EXPECT_EQ(records[0].hourPosition.number(), 0u) << test.name;
    }
}

TEST_F(DataIndexTrackTest, RecordsLinkTheirHourAndCarryTheStrongestReadings) {
    // Only 9:00:00 and 9:00:12 reach the index. The two between are held back and dropped, but
    // their readings still count, so the second index record carries -40 and not its own 1.
    write(at(1, 9, 0, 0), 3);
    write(at(1, 9, 0, 2), -40);
    write(at(1, 9, 0, 4), 20);
    write(at(1, 9, 0, 12), 1);
    const std::vector<DataIndexElement> records = index();
    ASSERT_EQ(levels(records), (std::vector<uint32_t>{0, 2}));
    const PagePosition hour = StorageUtility(storage.get()).firstPosition(PageType::DataIndex);
    EXPECT_EQ(records[1].hourPosition, hour);
    // Since the hour record: the readings of magnitude 40 (x) and 40 (y), sign kept.
    EXPECT_EQ(records[1].g[0], -40);
    EXPECT_EQ(records[1].g[1], 40);
    EXPECT_EQ(records[1].vehicleState, 5);
}

TEST_F(DataIndexTrackTest, SectionChangeWithinTheHourStartsAnHourRecord) {
    write(at(1, 9, 0, 0));
    storage->beginSection(storage->lastSectionID() + 1);
    // One second later in the same hour, so only the new section can account for a second record
    // of level 0.
    write(at(1, 9, 0, 1));
    EXPECT_EQ(levels(index()), (std::vector<uint32_t>{0, 0}));
}

TEST_F(DataIndexTrackTest, TimeGoingBackBeginsANewSection) {
    write(at(1, 9, 0, 0));
    const uint32_t first = storage->lastSectionID();
    // No beginSection here: writing an earlier time makes the storage start the section itself.
    write(at(1, 8, 0, 0));
    EXPECT_EQ(storage->lastSectionID(), first + 1);
}

TEST_F(DataIndexTrackTest, SearchesAndSectionsSurviveReopen) {
    // Gives 36 records five seconds apart. Level 0 falls on 9:00:00 and, with the write below, on
    // 10:00:00; level 1 falls on 9:01:00 and 9:02:00.
    for (int minute = 0; minute < 3; ++minute) {
        for (int second = 0; second < 60; second += 5) {
            write(at(1, 9, minute, second), static_cast<int8_t>(second));
        }
    }
    write(at(1, 10, 0, 0));
    storage->stopRecording();
    const uint32_t section = storage->lastSectionID();
    const Interval query(at(1, 9, 0, 30), at(1, 9, 2, 30));
    auto run = [&](uint32_t scale) {
        std::vector<DataElement> results;
        storage->dataElements(section, scale, query, results);
        return results;
    };
    const size_t sections = storage->dataIndexTrack().sections().size();
    std::vector<size_t> counts;
    // The second pass repeats the searches on the reopened storage, so what was kept in memory
    // cannot supply the answers.
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<DataElement> minutes = run(1);
        ASSERT_EQ(minutes.size(), 2u) << pass;
        // Newest first.
        EXPECT_EQ(minutes[0].dateTime(), at(1, 9, 2, 0));
        EXPECT_EQ(minutes[1].dateTime(), at(1, 9, 1, 0));
        // Both hour records, 9:00:00 and 10:00:00, lie outside the query.
        EXPECT_TRUE(run(0).empty());
        const std::vector<DataElement> raw = run(3);
        // Every record from 9:00:30 to 9:02:30, in order.
        ASSERT_EQ(raw.size(), 25u) << pass;
        EXPECT_EQ(raw.front().dateTime(), at(1, 9, 0, 30));
        EXPECT_EQ(raw.back().dateTime(), at(1, 9, 2, 30));
        counts.push_back(run(2).size());
        reopen(false, {});
        EXPECT_EQ(storage->dataIndexTrack().sections().size(), sections);
    }
    // The number of ten-second results is not fixed here; it only has to be the same before and
    // after the reopen.
    EXPECT_EQ(counts[0], counts[1]);
}

TEST_F(DataIndexTrackTest, ReopenTurnsACutBeginningIntoAnHourRecord) {
    for (int minute = 0; minute < 6; ++minute) {
        write(at(1, 9, minute, 0));
    }
    std::vector<DataIndexElement> records = index();
    ASSERT_EQ(levels(records), (std::vector<uint32_t>{0, 1, 1, 1, 1, 1}));
    // Frees the index up to the third record's media ID. The first two records go, the hour record
    // among them, and the other four are left pointing to an hour that no longer exists.
    storage->dataIndexTrack().overwrite(records[2].mediaID);
    reopen(true, {});
    records = index();
    ASSERT_EQ(records.size(), 4u);
    // The reopen raises the first remaining record from level 1 to 0 and clears its link. The
    // three after it must then point to its position.
    EXPECT_EQ(records[0].scaleType, 0u);
    EXPECT_EQ(records[0].hourPosition.number(), 0u);
    const PagePosition first = StorageUtility(storage.get()).firstPosition(PageType::DataIndex);
    for (size_t i = 1; i < records.size(); ++i) {
        EXPECT_EQ(records[i].hourPosition, first) << i;
    }
}
