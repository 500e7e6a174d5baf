#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "support/recorder/RecorderSimulator.h"
#include "support/recorder/TestStreams.h"

// Streams a simulated recorder's live cameras to every logged-in connection by the channel masks the
// client sent last: the video of camera c as the flat-colour H.264 stream of colour(c), the sound of the
// heard camera as G.711. It also answers the client's other live requests as liverecorder::handler does.
class LiveStreamer {
public:
    struct Options {
        // Colour (0xRRGGBB) of each camera's pictures.
        std::function<uint32_t(int32_t camera)> colour;
        // When set, the stream every camera sends in place of the colours, and its picture size.
        const std::vector<VideoAccessUnit>* units = nullptr;
        uint16_t width = teststreams::kWidth;
        uint16_t height = teststreams::kHeight;
        // 25 pictures a second per camera, else as fast as the connection takes them.
        bool paced = true;
        // Time-stamp step between pictures, in ms of a 1000 Hz time scale.
        uint32_t stampStep = 40;
        // Frame index of a camera's first picture (0: a key frame).
        uint32_t firstFrame = 0;
        // Leaves out every frame index equal to gapAt within the group (none when 0).
        uint32_t gapAt = 0;
        // Sends a camera information record of this many cameras (titled "CAM n", active) once after the
        // login, as recorders do; none when 0.
        int32_t titledCameras = 16;
        // That record also lists the PTZ groups (PTZ available on every camera).
        bool ptzCameras = false;
    };

    LiveStreamer(RecorderSimulator& recorder, Options options);
    LiveStreamer(const LiveStreamer&) = delete;
    LiveStreamer& operator=(const LiveStreamer&) = delete;
    ~LiveStreamer();

    // The video mask connection index last asked for; waits until it equals mask.
    bool waitForVideoMask(size_t connection, uint32_t mask, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    uint32_t videoMask(size_t connection);
    uint32_t audioMask(size_t connection);
    // Pictures sent so far, all connections and cameras together.
    uint64_t sentPictures() const { return _sentPictures; }
    // Stops and restarts sending (the connections stay open).
    void setSilent(bool silent) { _silent = silent; }

private:
    struct Stream {
        uint32_t videoMask = 0;
        uint32_t audioMask = 0;
        bool titled = false;
        std::map<int32_t, uint64_t> frames;
        uint64_t soundFrames = 0;
    };

    void onPacket(RecorderConnection& connection, Packet& packet);
    void run();
    void feed(RecorderConnection& connection);

    RecorderSimulator& _recorder;
    Options _options;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::map<RecorderConnection*, Stream> _streams;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _silent{false};
    std::atomic<uint64_t> _sentPictures{0};
    std::thread _thread;
};
