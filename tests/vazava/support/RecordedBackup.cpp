/*
 * Records a fixed series of frames into a storage file through a real Recorder and returns what
 * was fed, so tests can compare it with what they read back. Each frame moves a fake tick clock to
 * its own time before it is handed over, so the ticks follow stream time rather than wall time.
 * The last two functions serve the video side: one joins the frames into a raw stream, the other
 * has ffprobe count what it can decode.
 */
#include "support/RecordedBackup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/sys/TickClock.h"
#include "support/TempDir.h"
#include "support/recorder/TestStreams.h"
#include "vazava/Recorder.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/storage/FileStorage.h"

namespace {

// The content varies with n: 3 gives the bytes 3 and 9 and the text "SPEED 43". The zeros left
// after the text end it.
std::vector<uint8_t> dataPayload(uint32_t n) {
    std::vector<uint8_t> bytes(96, 0);
    bytes[0] = static_cast<uint8_t>(n);
    bytes[4] = 1;
    bytes[5] = static_cast<uint8_t>(n * 3);
    std::string text = "SPEED " + std::to_string(40 + n);
    std::memcpy(bytes.data() + 12, text.data(), text.size());
    return bytes;
}

MediaElement element(const BackupFrame& frame, uint64_t ms) {
    MediaElement media;
    media.setMediaType(frame.type);
    media.setStreamID(1);
    media.setChannelMask(BitMask32(1));
    media.setSecondaryMask(BitMask32(1));
    // The date moves in whole seconds and the time stamp carries the milliseconds: a video frame
    // at 1500 ms is dated one second after the start and stamped 135000.
    media.setDateTime(DateTime(2024, 9, 1, 23, 59, 50, 0).addSeconds(static_cast<int64_t>(ms / 1000)));
    media.setClockRate(frame.type == 1 ? 8000 : 90000);
    media.setTimeStamp(frame.type == 1 ? ms * 8 : ms * 90);
    media.setPayloadLength(static_cast<uint32_t>(frame.bytes.size()));
    media.setPayload(frame.bytes.data());
    return media;
}

// Hands the frame to the recorder at the tick of its time.
void feed(Recorder& recorder, BackupFrame& frame, uint64_t ms, uint16_t sequence, uint32_t& tick) {
    tick = static_cast<uint32_t>(ms);
    MediaElement media = element(frame, ms);
    media.setSequence(sequence);
    // A failed assertion leaves only this function, so the caller's loop goes on and the frame
    // keeps mediaID 0.
    ASSERT_TRUE(recorder.acceptMedia(media, Recorder::Record, 0, true));
    frame.mediaID = media.mediaID();
}

} // namespace

std::vector<BackupFrame> writeRecordedBackup(const std::string& path,
                                             const std::map<std::string, std::string>& info) {
    // Append mode creates a missing file and leaves the bytes of an existing one alone.
    std::ofstream(path, std::ios::binary | std::ios::app).flush();
    uint32_t tick = 0;
    // The source refers to a local, so it must be removed before the function returns; the block
    // below destroys the recorder and storage before that.
    platform::sys::setTickSource([&tick] { return tick; });
    std::vector<BackupFrame> fed;
    {
        FileStorage storage;
        storage.setStorageSize(4096 + 64ull * BackupPageSize, BackupPageSize);
        storage.open(path.c_str(), true);
        StorageFormatParameter parameter;
        parameter.pageSize = BackupPageSize;
        parameter.recorderType = RecorderType::Backup;
        parameter.info = info;
        storage.format(parameter);

        Recorder recorder;
        recorder.start(&storage, 0, true);
        const std::vector<VideoAccessUnit>& video = teststreams::h264();
        const std::vector<uint8_t>& audio = teststreams::g711();
        uint64_t ms = 0;
        for (int r = 0; r < BackupRepeats; ++r) {
            // 1.5 s a frame: the recording runs past midnight.
            for (size_t i = 0; i < video.size(); ++i, ms += 1500) {
                // Each frame is fed before the next push_back, which may move the frames; feed
                // writes the media ID into the stored one.
                fed.push_back({0, video[i].bytes});
                feed(recorder, fed.back(), ms, static_cast<uint16_t>(i % teststreams::kKeyInterval), tick);
                // The modulus keeps all 160 bytes inside the audio, which must be longer than
                // that.
                const size_t chunk = (i * teststreams::kAudioFrameBytes) % (audio.size() - 160);
                fed.push_back({1, std::vector<uint8_t>(audio.begin() + chunk, audio.begin() + chunk + 160)});
                feed(recorder, fed.back(), ms + 20, static_cast<uint16_t>(i), tick);
                if (i % teststreams::kKeyInterval == 0) {
                    const std::string line = "ITEM " + std::to_string(fed.size()) + " TOTAL";
                    fed.push_back({3, std::vector<uint8_t>(line.begin(), line.end())});
                    fed.back().bytes.push_back(0);
                    feed(recorder, fed.back(), ms + 40, 0, tick);
                    fed.push_back({4, dataPayload(static_cast<uint32_t>(fed.size()))});
                    feed(recorder, fed.back(), ms + 60, 0, tick);
                }
            }
        }
        recorder.stop();
        recorder.clearPending();
        EXPECT_TRUE(storage.close(true));
    }
    platform::sys::setTickSource(nullptr);
    return fed;
}

std::vector<uint8_t> videoStream(const std::vector<BackupFrame>& frames) {
    std::vector<uint8_t> stream;
    for (const BackupFrame& frame : frames) {
        if (frame.type == 0) {
            stream.insert(stream.end(), frame.bytes.begin(), frame.bytes.end());
        }
    }
    return stream;
}

int decodedVideoFrames(const std::vector<uint8_t>& stream) {
    TempDir dir;
    const std::string path = dir.file("video.h264");
    // The temporary stream closes at the end of the statement, so the file is written out before
    // ffprobe opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    std::string output;
    if (!teststreams::run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                           "stream=nb_read_frames", "-of", "csv=p=0", path},
                          output)) {
        return -1;
    }
    try {
        // Empty or non-numeric output makes stoi throw, which also counts as unreadable.
        return std::stoi(output);
    } catch (const std::exception&) {
        return -1;
    }
}
