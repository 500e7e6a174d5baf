#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "backup/IBackupListener.h"
#include "basekit/DateTime.h"
#include "codec/MediaFrame.h"

struct VideoAccessUnit;
#include "support/recorder/TestStreams.h"

// What a backup reported, in order.
class RecordingBackupListener : public IBackupListener {
public:
    void backupStarted() override;
    void backupSectionList(int32_t handle, const BitMask32& channels, const Interval& interval,
                           const SectionIds& sections) override;
    void backupSucceeded() override;
    void backupFailed(int32_t reason) override;
    void backupProgress(int32_t percent) override;
    void backupVideoFrame(const MediaFrame& frame) override;

    // "started", "sections 2", "succeeded", "failed 5", "progress 40", "preview" (progress left out when
    // withProgress is false).
    std::vector<std::string> calls(bool withProgress = false) const;
    std::vector<int32_t> progress() const;
    // Waits for the backup's end: true with the result (0 success, else the reason).
    bool waitForEnd(int32_t& result, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool ended() const;
    // Forgets every call and the result, for the next backup.
    void clear();

private:
    void add(std::string call);

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::string> _calls;
    int32_t _result = -1;
};

// A frame over bytes of its own: the payload, then the extension.
struct OwnedFrame {
    std::vector<uint8_t> bytes;
    MediaFrame frame;

    OwnedFrame() = default;
    OwnedFrame(const OwnedFrame& other) : bytes(other.bytes), frame(other.frame) {
        frame.setData(bytes.data());
    }
    OwnedFrame& operator=(const OwnedFrame&) = delete;
};

struct FrameSpec {
    uint16_t type = VideoMedia;
    uint16_t sequence = 0;
    int32_t camera = 0;
    DateTime time{2024, 3, 5, 10, 0, 0, 0};
    uint16_t width = 64; // the sample rate of audio
    uint16_t height = 48;
    uint32_t timeScale = 1000;
    uint64_t timeStamp = 0;
    std::vector<uint8_t> payload;
    std::vector<uint8_t> extension;
};

OwnedFrame makeFrame(const FrameSpec& spec);
// The access units as a recorder's chip sends them: without the encoder's supplemental units.
std::vector<VideoAccessUnit> withoutSei(const std::vector<VideoAccessUnit>& units);
// An extension area as a recorder sends it: the codec codes (vendor, chip, codec, sub-type) and, when
// given, the text of tag 6.
std::vector<uint8_t> codecExtension(const char* vendor, const char* chip, const char* codec,
                                    const char* subType = "", const std::string& text6 = "");

// ffprobe's csv answer for the entries of the stream ("v:0", "a:0"), first line only.
std::string probeStream(const std::string& path, const char* stream, const char* entries);
// ffprobe's csv answer for format entries.
std::string probeFormat(const std::string& path, const char* entries);
// What "ffmpeg -v error -i F -f null -" writes; empty for a file that decodes cleanly. "ffmpeg failed"
// when it ended with an error status. GStreamer's problems with the file (readOutside) follow.
std::string decodeErrors(const std::string& path);
// What GStreamer, which shares no code with FFmpeg, reads of a file: gst-discoverer-1.0's streams and
// "filesrc ! decodebin ! fakesink" decoding each of them.
struct OutsideReading {
    // Lines of either tool that warn, fail an assertion or report an error; empty for a clean file.
    std::string problems;
    bool hasVideo = false;
    bool hasSound = false;
    uint32_t pictures = 0;
    // gst-discoverer-1.0's "Pixel aspect ratio" of the video, as "10/11".
    std::string pixelAspect;
    // The container's duration, and that of the decoded sound.
    double seconds = 0;
    double soundSeconds = 0;
};
OutsideReading readOutside(const std::string& path);
// The buffers GStreamer decodes of a file's "audio" or "video" stream: (presentation time in seconds,
// decoded bytes) each, in order.
std::vector<std::pair<double, uint64_t>> outsideBuffers(const std::string& path, const char* kind);
// The cues python3-srt parses from a SubRip file: "start-ms end-ms text" a line, the text's lines
// joined by "|".
std::string subRipCues(const std::string& path);

// The packets of a stream copied as they stand: (time stamp, MD5 text) each.
std::vector<std::pair<int64_t, std::string>> packetMd5s(const std::string& path, const char* stream);
std::string md5Text(const uint8_t* data, size_t length);
std::vector<uint8_t> readBytes(const std::string& path);
// The sequence and picture sets of a key frame, each after a 4-byte start code, as the AVI backup agent
// gives them for the video format.
std::vector<uint8_t> parameterSets(const VideoAccessUnit& unit);
std::string readText(const std::string& path);
bool fileExists(const std::string& path);
