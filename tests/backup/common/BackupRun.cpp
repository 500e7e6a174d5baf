/*
 * Drives a complete backup in one process: a recorder plays a prepared recording, a client logs in
 * to it over the loopback address, and a backup agent fetches the frames through that client.
 * ready() has to succeed before backup() is called, because it opens the session and picks the
 * storage. Both wait by pumping the window's messages rather than by blocking. RecordingShape
 * makes the recording: frames are collected in any order, and build() sorts them by time and wraps
 * them in one section.
 */
#include "BackupRun.h"

#include <algorithm>

#include "protocol/playback/PlaybackMessages.h"

BackupRun::BackupRun(playbackrecording::Recording recording, const RecorderConfig& config)
    : recorder(std::make_unique<PlaybackRecorder>(std::move(recording), config)) {
    client = std::make_unique<RemotePlaybackClient>(dispatcher);
    client->start(window.handle(), &control);
}

BackupRun::~BackupRun() {
    // The client goes first, while the window, the control, the listener and the dispatcher it was
    // used with still exist. Left to member order, the listener would be destroyed before it.
    client.reset();
}

bool BackupRun::ready() {
    // Counted before the request, so that a message left from an earlier call is not taken for the
    // answer. The two steps below do the same.
    const size_t opened = window.count(WM_PLAYBACK_SESSION_OPENED);
    if (client->connect("127.0.0.1", recorder->port(), "admin", "1234", 0, 0) == -1 ||
        !window.waitFor(WM_PLAYBACK_SESSION_OPENED, opened + 1)) {
        return false;
    }
    const size_t lists = window.storageLists.size();
    client->requestStorageList();
    if (!pumpUntil([&] { return window.storageLists.size() > lists; })) {
        return false;
    }
    const size_t changes = window.count(WM_PLAYBACK_STORAGE_CHANGED);
    // Takes the first entry of the newest list, so the recorder must offer at least one storage.
    client->requestStorageChange(window.storageLists.back().entries.front().storageId);
    return window.waitFor(WM_PLAYBACK_STORAGE_CHANGED, changes + 1);
}

// The listener is not cleared here. Before a second run on the same object the caller has to call
// listener.clear(), or the first run's result would count as the end of the second.
int32_t BackupRun::backup(BackupAgent& agent, const std::string& path, const Interval& interval,
                          uint32_t cameras, bool preview, const std::string* password) {
    if (!agent.start(path, interval, &listener, client.get(), BitMask32(cameras), preview,
                     password != nullptr, password != nullptr ? *password : std::string())) {
        // A refused start may already have reported its reason. The zero timeout only reads it,
        // and -1 remains if there is none.
        int32_t result = -1;
        listener.waitForEnd(result, std::chrono::milliseconds(0));
        return result;
    }
    // The agent reports the end before it lets go of its output: wait until it is idle too.
    pumpUntil([&] { return listener.ended() && agent.state() == BackupAgent::Idle; }, std::chrono::seconds(60));
    int32_t result = -1;
    listener.waitForEnd(result, std::chrono::milliseconds(0));
    return result;
}

void RecordingShape::frame(uint16_t type, bool key, uint64_t stamp, uint32_t timeScale, uint16_t width,
                           uint16_t height, std::vector<uint8_t> payload,
                           const std::vector<uint8_t>& extension) {
    playbackrecording::StoredFrame stored;
    stored.type = type;
    stored.sequence = key ? 0 : 1;
    stored.camera = 0;
    stored.section = 1;
    stored.timeStamp = stamp;
    stored.timeScale = timeScale;
    // Whole seconds only: stamp 135000 at a time scale of 90000 gives one second after begin. A
    // time scale of 0 gives begin itself.
    stored.time = begin.addSeconds(static_cast<int64_t>(timeScale ? stamp / timeScale : 0));
    stored.width = width;
    stored.height = height;
    stored.payload = std::move(payload);
    stored.extension = extension;
    frames.push_back(std::move(stored));
}

void RecordingShape::video(const std::vector<VideoAccessUnit>& units, uint64_t firstStamp, uint64_t stampStep,
                           uint32_t timeScale, uint16_t width, uint16_t height,
                           const std::vector<uint8_t>& extension) {
    uint64_t stamp = firstStamp;
    for (const VideoAccessUnit& unit : units) {
        frame(playbackrecording::kVideo, unit.key, stamp, timeScale, width, height, unit.bytes, extension);
        stamp += stampStep;
    }
}

void RecordingShape::audio(const std::vector<uint8_t>& bytes, size_t frameBytes, uint64_t firstStamp,
                           uint64_t stampStep, uint32_t timeScale, const std::vector<uint8_t>& extension) {
    uint64_t stamp = firstStamp;
    // A remainder shorter than frameBytes is dropped: 1000 bytes in frames of 320 make three
    // frames and leave 40 bytes out. frameBytes must not be 0, or the loop would never advance.
    for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        frame(playbackrecording::kAudio, true, stamp, timeScale, 0, 0,
              std::vector<uint8_t>(bytes.begin() + static_cast<long>(at),
                                   bytes.begin() + static_cast<long>(at + frameBytes)),
              extension);
        stamp += stampStep;
    }
}

playbackrecording::Recording RecordingShape::build() {
    std::stable_sort(frames.begin(), frames.end(),
                     [](const playbackrecording::StoredFrame& a, const playbackrecording::StoredFrame& b) {
                         // Compares stamp / scale by cross-multiplying, which avoids rounding
                         // between different scales. Video at 45000 / 90000 and audio at 600 /
                         // 1000 compare as 45,000,000 and 54,000,000, so the video comes first.
                         // Equal times keep the order in which they were added.
                         return a.timeStamp * b.timeScale < b.timeStamp * a.timeScale;
                     });
    DateTime end = begin;
    for (const playbackrecording::StoredFrame& stored : frames) {
        if (end < stored.time) {
            end = stored.time;
        }
    }
    // Section number 1 matches the one frame() gives its frames. Without frames the section ends
    // where it begins.
    return playbackrecording::Recording({{1, begin, end}}, frames);
}

std::vector<std::vector<uint8_t>> RecordingShape::videoPayloads() const {
    std::vector<std::vector<uint8_t>> payloads;
    // Sorts a copy by the same rule as build(), so the payloads come in recorded order whether or
    // not build() has run.
    std::vector<playbackrecording::StoredFrame> sorted = frames;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const playbackrecording::StoredFrame& a, const playbackrecording::StoredFrame& b) {
                         return a.timeStamp * b.timeScale < b.timeStamp * a.timeScale;
                     });
    for (const playbackrecording::StoredFrame& stored : sorted) {
        if (stored.type == playbackrecording::kVideo) {
            payloads.push_back(stored.payload);
        }
    }
    return payloads;
}
