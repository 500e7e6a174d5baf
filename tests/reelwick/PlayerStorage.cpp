/*
 * Writes backup storage files for the player's tests by feeding made-up pictures, events and
 * text-in lines through a Recorder into a FileStorage. The public functions differ in the
 * arguments they hand to writeSections, which lays down the filler, formats a storage behind it
 * and has record write two sections. Time is simulated: a local tick counter, installed as the
 * tick source, is moved on by record as it feeds pictures, so ten minutes of recording need no
 * waiting.
 */
#include "PlayerStorage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "backup/StorageBackupFormat.h"
#include "platform/sys/TickClock.h"
#include "support/recorder/LiveRecorder.h"
#include "support/recorder/TestStreams.h"
#include "vazava/Recorder.h"
#include "vazava/EventElement.h"
#include "vazava/StorageFormatParameter.h"
#include "vazava/storage/FileStorage.h"

namespace playerstorage {
namespace {
constexpr int kFramesPerSecond = 1;

// A text-in line of camera 2 at the time. Its stream is the camera's: a record of stream 0 is the track's
// own stop record, which no search finds.
void recordTextIn(Recorder& recorder, const DateTime& time, const std::string& text) {
    MediaElement line;
    line.setMediaType(Recorder::TextIn);
    line.setStreamID(2);
    // Bit 1 is camera 2 counted from 1, in step with stream ID 2; the pictures use the same rule,
    // stream camera + 1 and bit camera.
    line.setChannelMask(BitMask32(1u << 1));
    line.setSecondaryMask(BitMask32(1u << 1));
    line.setDateTime(time);
    // The length takes in the closing zero: "TEXT 1" gives 7.
    line.setPayloadLength(static_cast<uint32_t>(text.size() + 1));
    line.setPayload(reinterpret_cast<const uint8_t*>(text.c_str()));
    ASSERT_TRUE(recorder.acceptMedia(line, Recorder::Record, 0, true));
}

// One section: every camera's pictures for the seconds from the start, the recorder stopped after it; with
// marks, the events and text-in lines of writeWithMarks.
void record(Storage& storage, int cameras, const DateTime& start, int seconds, uint32_t& tick, bool marks) {
    Recorder recorder;
    recorder.start(&storage, 0, true);
    for (int frame = 0; frame < seconds * kFramesPerSecond; ++frame) {
        const uint64_t ms = static_cast<uint64_t>(frame) * 1000 / kFramesPerSecond;
        // Event n waits for its camera's key frame at minute n, which triggers it.
        const int mark = frame / (60 * kFramesPerSecond);
        // The second within the minute: frame 90 is mark 1, second 30, where the text-in line
        // goes.
        const int second = frame / kFramesPerSecond % 60;
        // Mark 0 is left out, so the first minute has no event; marks 1 to 3 cover frames 60 to
        // 239.
        const bool inMarks = marks && frame % kFramesPerSecond == 0 && mark >= 1 && mark <= kMarks;
        const bool marked = inMarks && second == 0;
        if (marked) {
            EventElement event;
            event.setType(2);
            // With 2 cameras, mark 3 falls on camera 1, mask 0x2.
            event.setChannel(BitMask32(1u << (mark % cameras)));
            ASSERT_TRUE(recorder.acceptEvent(event, static_cast<uint32_t>(mark)));
        }
        if (inMarks && second == 30) {
            recordTextIn(recorder, start.addSeconds(frame / kFramesPerSecond), "TEXT " + std::to_string(mark));
        }
        for (int camera = 0; camera < cameras; ++camera) {
            const auto& video = teststreams::colourH264(kColours[camera % 4]);
            // The clip starts over when the section outlasts it.
            const auto& unit = video[static_cast<size_t>(frame) % video.size()];
            // The picture, then the codec record the decoders look for.
            std::vector<uint8_t> bytes = unit.bytes;
            const std::vector<uint8_t> extension = liverecorder::codecExtension("HiSi", "3531", "h264");
            bytes.insert(bytes.end(), extension.begin(), extension.end());
            MediaElement media;
            media.setMediaType(Recorder::Video);
            media.setStreamID(static_cast<uint16_t>(camera + 1));
            media.setChannelMask(BitMask32(1u << camera));
            media.setSecondaryMask(BitMask32(1u << camera));
            media.setDateTime(start.addSeconds(static_cast<int64_t>(ms / 1000)));
            media.setClockRate(90000);
            // The time stamp runs at the 90000 Hz set above, 90 units a millisecond: frame 2 is
            // 2000 ms, so 180000.
            media.setTimeStamp(ms * 90);
            media.setWord32(teststreams::kWidth);
            media.setWord34(teststreams::kHeight);
            // Picture and codec record share one buffer, and the two lengths tell where one ends
            // and the other begins.
            media.setPayloadLength(static_cast<uint32_t>(unit.bytes.size()));
            media.setExtensionLength(static_cast<uint32_t>(extension.size()));
            media.setPayload(bytes.data());
            media.setSequence(static_cast<uint16_t>(frame % teststreams::kKeyInterval));
            // With 4 cameras the tick moves on by 1004 for each frame: 1 for each picture, then
            // 1000 for the second.
            tick += 1;
            const bool trigger = marked && camera == mark % cameras;
            // The triggering picture carries the number its event was accepted with, which ties
            // the two together.
            ASSERT_TRUE(recorder.acceptMedia(media, trigger ? Recorder::RecordAndTrigger : Recorder::Record,
                                             trigger ? static_cast<uint32_t>(mark) : 0, true));
        }
        tick += 1000 / kFramesPerSecond;
    }
    recorder.stop();
    recorder.clearPending();
}
} // namespace

namespace {
// Creates the file anew. Without a password the information gets no "Password" entry at all.
void writeSections(const std::string& path, int cameras, uint32_t offset, bool recordings,
                   const std::string* password = nullptr, bool marks = false) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string filler(offset, 'K');
        out.write(filler.data(), static_cast<std::streamsize>(filler.size()));
    }
    uint32_t tick = 1000;
    // The source refers to the local tick, so it has to be taken away again before this function
    // returns.
    platform::sys::setTickSource([&tick] { return tick; });
    {
        FileStorage storage;
        // 4096 bytes and 256 pages of 65536 make 16781312 bytes.
        storage.setStorageSize(4096 + 256ull * kPageSize, kPageSize);
        storage.setFileBaseOffset(offset);
        // A new file holds no storage yet: the open fails, and the format makes one.
        storage.open(path.c_str(), true);
        StorageFormatParameter parameter;
        parameter.pageSize = kPageSize;
        parameter.recorderType = RecorderType::Backup;
        parameter.info = {{"VideoInNum", std::to_string(cameras)}, {"AudioInNum", "0"}};
        if (password) {
            parameter.info["Password"] = storagebackup::passwordDigest(*password);
        }
        storage.format(parameter);
        if (recordings) {
            record(storage, cameras, DateTime(2024, 3, 5, 10, 0, 0, 0), 600, tick, marks);
            // The tick runs on from the first section. 600 pictures from 23:55:00 end at 00:04:59
            // the next day; the marks belong to section 1.
            record(storage, cameras, DateTime(2024, 3, 5, 23, 55, 0, 0), 600, tick, false);
        }
        // EXPECT rather than ASSERT: a failed ASSERT would return here and leave the tick source
        // referring to a local that is gone.
        EXPECT_TRUE(storage.close(true));
    }
    platform::sys::setTickSource(nullptr);
}
} // namespace

void write(const std::string& path, int cameras, uint32_t offset) {
    writeSections(path, cameras, offset, true);
}

void writeWithMarks(const std::string& path, int cameras) {
    writeSections(path, cameras, 0, true, nullptr, true);
}

void writeProtected(const std::string& path, int cameras, const std::string& password) {
    writeSections(path, cameras, 0, true, &password);
}

void writeEmpty(const std::string& path, int cameras) {
    writeSections(path, cameras, 0, false);
}

} // namespace playerstorage
