/*
 * Records on a small disk image, cuts the recording back to one media ID, records more, then
 * reopens the disk and compares it with what was fed in. The RecordingWriter keeps the position
 * and payload of what it stored, which makes it the reference for the check before the cut and for
 * the final timeline. Recording is stopped before the cut and again before the close.
 */
#include "vazava/storage/DiskStorage.h"

#include <gtest/gtest.h>

#include "support/DiskImage.h"
#include "support/RecordingWriter.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/util/StorageUtility.h"
#include "vazava/util/TrackIterator.h"

namespace {
constexpr uint32_t PageSize = 8192;

// Collects the media IDs in track order. An element that cannot be read is passed over, not
// reported.
std::vector<uint64_t> tableKeys(Storage& storage) {
    std::vector<uint64_t> keys;
    TrackIterator iterator(&storage, PageType::RecordingTable);
    RecordingTableElement record;
    for (iterator.first(); iterator.isValid(); iterator.next()) {
        if (iterator.read(record)) {
            keys.push_back(record.mediaID());
        }
    }
    return keys;
}
} // namespace

TEST(DiskStorageTruncateAfterTest, CutsTimelineTableAndMediaBackToTheMediaID) {
    DiskImage image(80, PageSize);
    const DateTime start(2024, 5, 1, 10, 0, 0, 0);
    std::map<uint64_t, RecordingWriter::Stored> written;
    const uint64_t cut = 150;
    {
        TestDiskStorage storage(image.path());
        storage.open(image.path().c_str(), true);
        StorageFormatParameter parameter;
        parameter.pageSize = PageSize;
        storage.format(parameter);
        RecordingWriter writer(storage);
        writer.writeGroups(start, 60, 4, 1, 900);
        writer.writeGroups(start.addSeconds(100), 40, 4, 3, 900);
        storage.stopRecording();
        ASSERT_GT(storage.lastMediaID(), 2 * cut);
        EXPECT_EQ(storage.mediaPosition(cut), writer.stored().at(cut).media);

        storage.truncateAfter(1, cut);
        EXPECT_EQ(storage.nextMediaID(), cut + 1);
        MediaElement last;
        ASSERT_TRUE(StorageUtility(&storage).readLastItem(PageType::Media, last));
        EXPECT_EQ(last.mediaID(), cut);
        const std::vector<TimelineElement> timeline = storedTimeline(storage);
        ASSERT_FALSE(timeline.empty());
        EXPECT_EQ(timeline.back().mediaId(), cut);
        // The table need not hold a record for the cut itself, so only the upper bound is checked.
        for (uint64_t key : tableKeys(storage)) {
            EXPECT_LE(key, cut);
        }
        // Recording goes on behind the cut.
        writer.writeGroups(start.addSeconds(300), 5, 4, 2, 900);
        storage.stopRecording();
        // IDs go on at 151 after the cut and are thus given out a second time. Copied after the
        // last recording, the map describes the frames now on the disk; the writer itself ends
        // with this block.
        written = writer.stored();
        ASSERT_TRUE(storage.close(true));
    }
    TestDiskStorage storage(image.path());
    ASSERT_TRUE(storage.open(image.path().c_str(), true));
    checkConsistent(storage);
    const std::vector<TimelineElement> timeline = storedTimeline(storage);
    // 150 elements kept plus 25 new ones, five for each of the five groups, make 175.
    ASSERT_EQ(timeline.size(), cut + 25);
    for (const TimelineElement& element : timeline) {
        const auto& stored = written.at(element.mediaId());
        ASSERT_EQ(element.mediaPosition(), stored.media) << element.mediaId();
        EXPECT_EQ(RecordingWriter::readPayload(storage, element.mediaPosition(),
                                               static_cast<uint32_t>(stored.payload.size())),
                  stored.payload)
            << element.mediaId();
    }
}
