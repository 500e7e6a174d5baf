#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "support/recorder/PlaybackRecording.h"
#include "support/recorder/RecorderConnection.h"

// The simulated recorder's playback of one connection: one thread that sends the frames of the current
// job as media packets (text-in lines as text-in packets), then the stop notice: the job's end reason (3,
// or 4 for a jump of play type 3) when it has sent everything, reason 1 when a pause ended it. A new job
// replaces the one under way without a notice.
class PlaybackStreamer {
public:
    static constexpr uint32_t kEndOfData = 3;
    static constexpr uint32_t kPaused = 1;
    static constexpr uint32_t kJumped = 4;

    // What befalls a play after a number of frames: nothing, the link drops, or the recorder stalls
    // (sends nothing more until the job is paused or replaced).
    enum class Interruption { NONE, LINK_DROP, STALL };

    struct Item {
        const playbackrecording::StoredFrame* frame = nullptr;
        const playbackrecording::TextInLine* textIn = nullptr;
    };

    PlaybackStreamer(RecorderConnection& connection, const playbackrecording::Recording& recording);
    PlaybackStreamer(const PlaybackStreamer&) = delete;
    PlaybackStreamer& operator=(const PlaybackStreamer&) = delete;
    ~PlaybackStreamer();

    // Sends the items paceMs apart; lastIndex starts at cursor and becomes the place of each frame as it
    // goes out.
    void start(std::vector<Item> items, uint32_t paceMs, uint32_t cursor, uint32_t endReason = kEndOfData);
    // Ends the job under way: its stop notice carries reason 1, and cursor (unless 0) becomes lastIndex.
    // False, and nothing changed, when idle.
    bool pause(uint32_t cursor);
    // The place of the last frame sent (0 before any): where a play goes on from.
    uint32_t lastIndex() const { return _lastIndex; }
    void setLastIndex(uint32_t index) { _lastIndex = index; }
    // For the plays started from now on (not for jumps, which start with no pace).
    void setInterruption(Interruption interruption, uint32_t afterFrames);
    // While held, no frame goes out: a play or a jump asked meanwhile is answered once released.
    void hold(bool held);

    static void sendFrame(RecorderConnection& connection, const playbackrecording::StoredFrame& frame);
    static void sendTextIn(RecorderConnection& connection, const playbackrecording::TextInLine& line,
                           const playbackrecording::Recording& recording);
    static void sendStop(RecorderConnection& connection, uint32_t reason);

private:
    void run();

    RecorderConnection& _connection;
    const playbackrecording::Recording& _recording;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Item> _items;
    uint32_t _paceMs = 0;
    uint32_t _endReason = kEndOfData;
    uint64_t _job = 0;    // counts the jobs started
    bool _busy = false;   // a job is under way
    bool _paused = false; // the job under way was paused
    bool _quit = false;
    bool _held = false;
    std::atomic<uint32_t> _lastIndex{0};
    Interruption _interruption = Interruption::NONE;
    uint32_t _interruptAfter = 0;
    std::thread _thread;
};
