/*
 * Writes a recorded backup file and proves that what went in comes out again, using the list of
 * fed frames as the measure. One test reads the tracks directly and puts the storage's calendar,
 * search and info queries to the file. The other plays the file through a Player and gathers the
 * payloads in a listener, then compares them with the fed video frames. Both end by decoding the
 * video, which shows that the bytes still form a usable stream.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "support/PauseRecordingListener.h"
#include "support/RecordedBackup.h"
#include "support/RecordingWriter.h"
#include "support/StorageFile.h"
#include "support/recorder/TestStreams.h"
#include "vazava/playback/Player.h"
#include "vazava/storage/FileStorage.h"
#include "vazava/util/TrackIterator.h"

// Tells absent or short sample streams apart from a failure of the storage, since the expected
// frame counts are built on them.
TEST(BackupRoadSetup, TestStreamsAreAvailable) {
    ASSERT_EQ(teststreams::h264().size(), static_cast<size_t>(teststreams::kVideoFrames));
    ASSERT_FALSE(teststreams::g711().empty());
}

TEST(BackupRoadTest, EveryFrameReadsBackThroughTheTimeline) {
    StorageFile file;
    const std::map<std::string, std::string> info = {{"VideoInNum", "1"}, {"AudioInNum", "1"},
                                                     {"AudioOutNum", "0"}, {"SensorNum", "0"},
                                                     {"AlarmNum", "0"},    {"Password", "backup-pw"}};
    const std::vector<BackupFrame> fed = writeRecordedBackup(file.path(), info);

    FileStorage storage;
    ASSERT_TRUE(storage.open(file.path().c_str(), false));
    // Frames in the order fed, each byte for byte.
    const std::vector<TimelineElement> timeline = storedTimeline(storage);
    // Fatal, because the loop indexes both lists with the same i.
    ASSERT_EQ(timeline.size(), fed.size());
    for (size_t i = 0; i < fed.size(); ++i) {
        const TimelineElement& entry = timeline[i];
        ASSERT_EQ(entry.mediaId(), fed[i].mediaID) << i;
        ASSERT_EQ(entry.mediaType(), fed[i].type) << i;
        // Types 0 and 1 are stored as plain payload and can be compared as bytes; text and data
        // records have to be read through their own track first.
        if (fed[i].type <= 1) {
            EXPECT_EQ(RecordingWriter::readPayload(storage, entry.mediaPosition(),
                                                   static_cast<uint32_t>(fed[i].bytes.size())),
                      fed[i].bytes)
                << i;
        } else if (fed[i].type == 3) {
            TrackIterator it(&storage, PageType::TextIn);
            it.seek(entry.mediaPosition());
            TextInElement text;
            ASSERT_TRUE(it.read(text));
            // Compared as C strings, so the fed bytes must carry their terminating zero.
            EXPECT_STREQ(text.text(), reinterpret_cast<const char*>(fed[i].bytes.data()));
        } else {
            TrackIterator it(&storage, PageType::Data);
            it.seek(entry.mediaPosition());
            DataElement data;
            ASSERT_TRUE(it.read(data));
            // In a fed data frame the text begins at byte 12.
            EXPECT_STREQ(data.text(), reinterpret_cast<const char*>(fed[i].bytes.data() + 12));
            // Byte 5 holds the first sensor value as a signed number, so FF must come back as -1.
            EXPECT_EQ(data.gSensor()[0], static_cast<int8_t>(fed[i].bytes[5]));
        }
    }

    // What the playback side asks of the storage.
    std::map<std::string, std::string> values;
    storage.infoValues(values);
    EXPECT_EQ(values, info);
    std::set<Date> days;
    storage.recordingDays(days);
    // The recording runs across midnight, so both dates must appear.
    EXPECT_EQ(days, (std::set<Date>{Date(2024, 9, 1), Date(2024, 9, 2)}));
    std::set<Date> textDays;
    storage.textInCalendar(textDays);
    EXPECT_EQ(textDays, days);
    // One text-in section per date: the date change closed the first with a stop record.
    ASSERT_EQ(storage.textInTrack().sections().size(), 2u);
    std::list<TextInElement> lines;
    // The interval spans both dates, so hits from both text sections are counted, two for each
    // repeat of the backup.
    storage.textInSearch(Interval(DateTime(2024, 9, 1, 0, 0, 0, 0), DateTime(2024, 9, 2, 23, 0, 0, 0)), {"total"},
                         true, lines);
    EXPECT_EQ(lines.size(), static_cast<size_t>(BackupRepeats * 2));
    std::vector<DataElement> records;
    // The interval covers the last seconds before the date change. Only the presence of records is
    // required, not their number.
    storage.dataElements(storage.lastSectionID(), 3,
                         Interval(DateTime(2024, 9, 1, 23, 59, 50, 0), DateTime(2024, 9, 1, 23, 59, 59, 0)), records);
    EXPECT_FALSE(records.empty());
    std::map<Date, uint64_t> events;
    storage.eventCalendar(events);
    EXPECT_TRUE(events.empty());

    // The video decodes to the frames written.
    EXPECT_EQ(decodedVideoFrames(videoStream(fed)), BackupRepeats * teststreams::kVideoFrames);
}

namespace {
// The video frames of every batch the player hands over, each with its payload read back where it points.
class PayloadListener : public PauseRecordingListener {
public:
    explicit PayloadListener(Storage& storage) : _storage(storage) {}

    bool onElements(const PlaybackMessage&, ElementBatch& batch) override {
        // Uses the base class's mutex, so that batches are added to the list one at a time.
        std::lock_guard<std::mutex> lock(_mutex);
        for (const TimelineElement& element : *batch.elements) {
            if (element.mediaType() != 0) {
                continue;
            }
            played.emplace_back(element.mediaId(),
                                RecordingWriter::readPayload(_storage, element.mediaPosition(),
                                                             element.size() - MediaElement::RecordSize));
        }
        return true;
    }

    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> played;

private:
    // Held by reference: the storage must outlive the listener, which the test ensures by
    // declaring it first.
    Storage& _storage;
};
} // namespace

TEST(BackupRoadTest, BackupOpenedCheckedPlaysEveryVideoFrameByteExactInOrder) {
    StorageFile file;
    const std::vector<BackupFrame> fed = writeRecordedBackup(file.path(), {{"VideoInNum", "1"}});
    // The whole file before it is opened, kept to show at the end that neither opening nor playing
    // changed a byte.
    const std::vector<uint8_t> written = file.bytes(0, static_cast<uint32_t>(file.size()));

    FileStorage storage;
    ASSERT_TRUE(storage.open(file.path().c_str())); // checked only
    PayloadListener listener(storage);
    {
        // The player lives in its own block, so it is stopped and gone before the collected frames
        // are compared.
        Player player("BackupPlayer");
        player.start(&listener, false, false);
        player.enterPlayback(&storage);
        PlaybackMessage begin;
        begin.kind = PlaybackMessage::JumpToBegin;
        begin.mask = BitMask32(1);
        player.request(begin);
        ASSERT_TRUE(listener.waitFor(1));
        // Drops whatever the jump handed over; the frames compared below must come from Play
        // alone, the first one included.
        listener.played.clear();
        // Copied from the jump, so the channel mask stays the same.
        PlaybackMessage play = begin;
        play.kind = PlaybackMessage::Play;
        play.direction = PlaybackMessage::Forward;
        play.speed = 1;
        player.request(play);
        ASSERT_TRUE(listener.waitFor(2));
        EXPECT_EQ(listener.reasons.back(), IPlayerListener::Finished);
        player.stop();
    }
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> expected;
    std::vector<uint8_t> stream;
    for (const BackupFrame& f : fed) {
        if (f.type == 0) {
            expected.emplace_back(f.mediaID, f.bytes);
        }
    }
    // Compared inside EXPECT_TRUE so that a mismatch prints two counts and not every payload byte.
    EXPECT_TRUE(listener.played == expected) << listener.played.size() << " of " << expected.size();
    EXPECT_TRUE(file.bytes(0, static_cast<uint32_t>(file.size())) == written) << "the checked open wrote";

    for (const auto& [id, bytes] : listener.played) {
        // Joined in the order played, so the decoder also judges the player's order.
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(decodedVideoFrames(stream), BackupRepeats * teststreams::kVideoFrames);
}
