#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <fstream>
#include <vector>

#include "platform/sys/TickClock.h"
#include "support/RecordingWriter.h"
#include "support/StorageFile.h"
#include "support/TempDir.h"
#include "support/recorder/TestStreams.h"
#include "vazava/Recorder.h"
#include "vazava/playback/Player.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/storage/FileStorage.h"
#include "vazava/util/TrackIterator.h"

namespace {

constexpr uint32_t PageSize = 65536;
constexpr int Repeats = 4; // the test stream four times: eight groups of three frames

// One frame as the backup agent hands it over, with the bytes it must read back.
struct Fed {
    uint16_t type;
    std::vector<uint8_t> bytes;
    uint64_t mediaID = 0;
};

std::vector<uint8_t> dataPayload(uint32_t n) {
    std::vector<uint8_t> bytes(96, 0);
    bytes[0] = static_cast<uint8_t>(n);
    bytes[4] = 1;
    bytes[5] = static_cast<uint8_t>(n * 3);
    std::string text = "SPEED " + std::to_string(40 + n);
    std::memcpy(bytes.data() + 12, text.data(), text.size());
    return bytes;
}

class BackupRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::sys::setTickSource([this] { return tick; });
    }
    void TearDown() override { platform::sys::setTickSource(nullptr); }

    MediaElement element(uint16_t type, const std::vector<uint8_t>& bytes, uint64_t ms, int day) {
        MediaElement media;
        media.setMediaType(type);
        media.setStreamID(1);
        media.setChannelMask(BitMask32(1));
        media.setSecondaryMask(BitMask32(1));
        media.setDateTime(DateTime(2024, 9, day, 23, 59, 50, 0).addSeconds(static_cast<int64_t>(ms / 1000)));
        media.setClockRate(type == 1 ? 8000 : 90000);
        media.setTimeStamp(type == 1 ? ms * 8 : ms * 90);
        media.setPayloadLength(static_cast<uint32_t>(bytes.size()));
        media.setPayload(bytes.data());
        return media;
    }

    void feed(Recorder& recorder, Fed& fed, uint64_t ms, uint16_t sequence, int day) {
        tick = static_cast<uint32_t>(ms);
        MediaElement media = element(fed.type, fed.bytes, ms, day);
        media.setSequence(sequence);
        ASSERT_TRUE(recorder.acceptMedia(media, Recorder::Record, 0, true));
        fed.mediaID = media.mediaID();
    }

    // A backup as the backup agent writes it: the test streams, text-in and data frames, over midnight.
    void writeBackup(const StorageFile& file, const std::map<std::string, std::string>& info, std::vector<Fed>& fed) {
        {
            FileStorage storage;
            storage.setStorageSize(4096 + 64ull * PageSize, PageSize);
            storage.open(file.path().c_str(), true);
            StorageFormatParameter parameter;
            parameter.pageSize = PageSize;
            parameter.recorderType = RecorderType::Backup;
            parameter.info = info;
            storage.format(parameter);

            Recorder recorder;
            recorder.start(&storage, 0, true);
            const std::vector<VideoAccessUnit>& video = teststreams::h264();
            const std::vector<uint8_t>& audio = teststreams::g711();
            uint64_t ms = 0;
            for (int r = 0; r < Repeats; ++r) {
                // From 23:59:50 on, 1.5 s a frame: the recording runs past midnight.
                const int day = 1;
                for (size_t i = 0; i < video.size(); ++i, ms += 1500) {
                    fed.push_back({0, video[i].bytes});
                    feed(recorder, fed.back(), ms, static_cast<uint16_t>(i % teststreams::kKeyInterval), day);
                    const size_t chunk = (i * teststreams::kAudioFrameBytes) % (audio.size() - 160);
                    fed.push_back({1, std::vector<uint8_t>(audio.begin() + chunk, audio.begin() + chunk + 160)});
                    feed(recorder, fed.back(), ms + 20, static_cast<uint16_t>(i), day);
                    if (i % teststreams::kKeyInterval == 0) {
                        const std::string line = "ITEM " + std::to_string(fed.size()) + " TOTAL";
                        fed.push_back({3, std::vector<uint8_t>(line.begin(), line.end())});
                        fed.back().bytes.push_back(0);
                        feed(recorder, fed.back(), ms + 40, 0, day);
                        fed.push_back({4, dataPayload(static_cast<uint32_t>(fed.size()))});
                        feed(recorder, fed.back(), ms + 60, 0, day);
                    }
                }
            }
            recorder.stop();
            recorder.clearPending();
            ASSERT_TRUE(storage.close(true));
        }
    }

    uint32_t tick = 0;
};


} // namespace

TEST(BackupRoadSetup, TestStreamsAreAvailable) {
    ASSERT_EQ(teststreams::h264().size(), static_cast<size_t>(teststreams::kVideoFrames));
    ASSERT_FALSE(teststreams::g711().empty());
}

TEST_F(BackupRoadTest, EveryFrameReadsBackThroughTheTimeline) {
    StorageFile file;
    const std::map<std::string, std::string> info = {{"VideoInNum", "1"}, {"AudioInNum", "1"},
                                                     {"AudioOutNum", "0"}, {"SensorNum", "0"},
                                                     {"AlarmNum", "0"},    {"Password", "backup-pw"}};
    std::vector<Fed> fed;
    writeBackup(file, info, fed);

    FileStorage storage;
    ASSERT_TRUE(storage.open(file.path().c_str(), false));
    // Frames in the order fed, each byte for byte.
    const std::vector<TimelineElement> timeline = storedTimeline(storage);
    ASSERT_EQ(timeline.size(), fed.size());
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < fed.size(); ++i) {
        const TimelineElement& entry = timeline[i];
        ASSERT_EQ(entry.mediaId(), fed[i].mediaID) << i;
        ASSERT_EQ(entry.mediaType(), fed[i].type) << i;
        if (fed[i].type <= 1) {
            EXPECT_EQ(RecordingWriter::readPayload(storage, entry.mediaPosition(),
                                                   static_cast<uint32_t>(fed[i].bytes.size())),
                      fed[i].bytes)
                << i;
            if (fed[i].type == 0) {
                stream.insert(stream.end(), fed[i].bytes.begin(), fed[i].bytes.end());
            }
        } else if (fed[i].type == 3) {
            TrackIterator it(&storage, PageType::TextIn);
            it.seek(entry.mediaPosition());
            TextInElement text;
            ASSERT_TRUE(it.read(text));
            EXPECT_STREQ(text.text(), reinterpret_cast<const char*>(fed[i].bytes.data()));
        } else {
            TrackIterator it(&storage, PageType::Data);
            it.seek(entry.mediaPosition());
            DataElement data;
            ASSERT_TRUE(it.read(data));
            EXPECT_STREQ(data.text(), reinterpret_cast<const char*>(fed[i].bytes.data() + 12));
            EXPECT_EQ(data.gSensor()[0], static_cast<int8_t>(fed[i].bytes[5]));
        }
    }

    // What the playback side asks of the storage.
    std::map<std::string, std::string> values;
    storage.infoValues(values);
    EXPECT_EQ(values, info);
    std::set<Date> days;
    storage.recordingDays(days);
    EXPECT_EQ(days, (std::set<Date>{Date(2024, 9, 1), Date(2024, 9, 2)}));
    std::set<Date> textDays;
    storage.textInCalendar(textDays);
    EXPECT_EQ(textDays, days);
    // One text-in section per date: the date change closed the first with a stop record.
    ASSERT_EQ(storage.textInTrack().sections().size(), 2u);
    std::list<TextInElement> lines;
    storage.textInSearch(Interval(DateTime(2024, 9, 1, 0, 0, 0, 0), DateTime(2024, 9, 2, 23, 0, 0, 0)), {"total"},
                         true, lines);
    EXPECT_EQ(lines.size(), static_cast<size_t>(Repeats * 2));
    std::vector<DataElement> records;
    storage.dataElements(storage.lastSectionID(), 3,
                         Interval(DateTime(2024, 9, 1, 23, 59, 50, 0), DateTime(2024, 9, 1, 23, 59, 59, 0)), records);
    EXPECT_FALSE(records.empty());
    std::map<Date, uint64_t> events;
    storage.eventCalendar(events);
    EXPECT_TRUE(events.empty());

    // The video decodes to the frames written.
    TempDir dir;
    const std::string path = dir.file("video.h264");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    std::string output;
    ASSERT_TRUE(teststreams::run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                  "stream=nb_read_frames", "-of", "csv=p=0", path},
                                 output));
    EXPECT_EQ(std::stoi(output), Repeats * teststreams::kVideoFrames);
}

namespace {
// The video frames of every batch the player hands over, each with its payload read back where it points.
class PayloadListener : public IPlayerListener {
public:
    explicit PayloadListener(Storage& storage) : _storage(storage) {}

    void onRequest(PlaybackMessage&) override {}
    bool onElements(const PlaybackMessage&, ElementBatch& batch) override {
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
    void onPaused(const PlaybackMessage&, int32_t reason) override {
        std::lock_guard<std::mutex> lock(_mutex);
        reasons.push_back(reason);
        _changed.notify_all();
    }
    bool waitFor(size_t pauses) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(60), [&] { return reasons.size() >= pauses; });
    }

    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> played;
    std::vector<int32_t> reasons;

private:
    Storage& _storage;
    std::mutex _mutex;
    std::condition_variable _changed;
};
} // namespace

TEST_F(BackupRoadTest, BackupOpenedCheckedPlaysEveryVideoFrameByteExactInOrder) {
    StorageFile file;
    std::vector<Fed> fed;
    writeBackup(file, {{"VideoInNum", "1"}}, fed);
    const std::vector<uint8_t> written = file.bytes(0, static_cast<uint32_t>(file.size()));

    FileStorage storage;
    ASSERT_TRUE(storage.open(file.path().c_str())); // checked only
    PayloadListener listener(storage);
    {
        Player player("BackupPlayer");
        player.start(&listener, false, false);
        player.enterPlayback(&storage);
        PlaybackMessage begin;
        begin.kind = PlaybackMessage::JumpToBegin;
        begin.mask = BitMask32(1);
        player.request(begin);
        ASSERT_TRUE(listener.waitFor(1));
        listener.played.clear();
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
    for (const Fed& f : fed) {
        if (f.type == 0) {
            expected.emplace_back(f.mediaID, f.bytes);
            stream.insert(stream.end(), f.bytes.begin(), f.bytes.end());
        }
    }
    EXPECT_TRUE(listener.played == expected) << listener.played.size() << " of " << expected.size();
    EXPECT_TRUE(file.bytes(0, static_cast<uint32_t>(file.size())) == written) << "the checked open wrote";

    TempDir dir;
    const std::string path = dir.file("played.h264");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    std::string output;
    ASSERT_TRUE(teststreams::run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                  "stream=nb_read_frames", "-of", "csv=p=0", path},
                                 output));
    EXPECT_EQ(std::stoi(output), Repeats * teststreams::kVideoFrames);
}
