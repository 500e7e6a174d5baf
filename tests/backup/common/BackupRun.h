#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BackupTestSupport.h"
#include "PlaybackFixtures.h"
#include "backup/BackupAgent.h"
#include "protocol/playback/RemotePlaybackClient.h"
#include "protocol/session/SelectDispatcher.h"
#include "support/recorder/PlaybackRecorder.h"
#include "support/recorder/TestStreams.h"

// A whole backup: the remote playback client on its own playback dispatcher, logged in to the playback
// recorder that plays the test's recording, with the control's window and listener of a test.
class BackupRun {
public:
    explicit BackupRun(playbackrecording::Recording recording,
                       const RecorderConfig& config = RecorderConfig());
    ~BackupRun();

    // Logs in and picks the first storage; false when the recorder did not answer.
    bool ready();
    // Runs the backup of the interval's cameras to its end, pumping the window's messages; answers the
    // result (0 success, else the reason; -1 when it did not end in time).
    // A password given makes it a protected backup.
    int32_t backup(BackupAgent& agent, const std::string& path, const Interval& interval,
                   uint32_t cameras = 1, bool preview = true, const std::string* password = nullptr);

    std::unique_ptr<PlaybackRecorder> recorder;
    SelectDispatcher dispatcher{1, "Playback Dispatcher", 1, 2};
    MessageWindow window;
    RecordingListener control;
    std::unique_ptr<RemotePlaybackClient> client;
    RecordingBackupListener listener;
};

// Builds a recording of camera 0, frame by frame in recorded order.
class RecordingShape {
public:
    // Video frames of the units, one every stampStep units of the time scale from the stamp; the frames'
    // times follow the stamps from the section's begin.
    void video(const std::vector<VideoAccessUnit>& units, uint64_t firstStamp, uint64_t stampStep,
               uint32_t timeScale, uint16_t width, uint16_t height, const std::vector<uint8_t>& extension);
    // One payload given as it stands, with its header fields.
    void frame(uint16_t type, bool key, uint64_t stamp, uint32_t timeScale, uint16_t width, uint16_t height,
               std::vector<uint8_t> payload, const std::vector<uint8_t>& extension);
    // Audio frames of the bytes, each covering frameMs, from the stamp (time scale 1000 units a second times
    // scaleFactor).
    void audio(const std::vector<uint8_t>& bytes, size_t frameBytes, uint64_t firstStamp, uint64_t stampStep,
               uint32_t timeScale, const std::vector<uint8_t>& extension);
    // Sorts the frames by time stamp into recorded order and makes the recording of one section.
    playbackrecording::Recording build();

    const DateTime begin{2024, 3, 5, 10, 0, 0, 0};
    std::vector<playbackrecording::StoredFrame> frames;
    // The payloads of the video frames, in recorded order.
    std::vector<std::vector<uint8_t>> videoPayloads() const;
};
