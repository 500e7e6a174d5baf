#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "basekit/thread/Mutex.h"

class MediaFrame;

// What the control keeps per tile about the frames it drew: whether it waits for a frame numbered 0, the
// tick and presentation time of the last drawn frame and the last accepted sequence number.
class FrameState {
public:
    enum class Check { Accepted, Waiting, Gap };

    Mutex& mutex() { return _mutex; }
    // Held by the thread that serves a frame of the tile, from its sequence check to its drawing. Once two
    // tiles have exchanged cameras, frames of the tile's new camera still queued for its old tile come on
    // another thread than the new ones; the tile's decoder and picture buffer serve one frame at a time.
    Mutex& servingMutex() { return _serving; }
    // Waits for a frame numbered 0 again and forgets the last frame.
    void reset();
    void resynchronise();
    bool waitsForKeyFrame();
    // While waiting only a key frame passes, and ends the wait; any frame passes otherwise.
    bool passes(bool keyFrame);
    // The sequence check: while waiting only frame 0 passes (and ends the wait); after that a frame other
    // than 0 must follow the last one directly (65535 only by 0), else the state waits again.
    Check check(uint16_t sequence);
    // Milliseconds to hold a frame shown at the presentation time (microseconds) that finished decoding at
    // the tick, with the tolerance in ms; then the frame becomes the last one. Nothing to hold when there is
    // no earlier frame or the gap exceeds a second; at most 1000 ms.
    uint32_t holdFor(uint64_t presentation, uint32_t tick, int32_t tolerance);
    // Whether the tile showed its last picture small (its decoder may then leave the loop filter out):
    // found while that picture was drawn, so that a decode needs no lock of the screen's. Any thread.
    bool shownSmall() const { return _shownSmall.load(std::memory_order_relaxed); }
    void setShownSmall(bool small) { _shownSmall.store(small, std::memory_order_relaxed); }

private:
    Mutex _mutex;
    Mutex _serving;
    uint8_t _resynchronise = 1;
    uint32_t _tick = 0;
    uint64_t _time = 0;
    uint16_t _last = 0;
    std::atomic<bool> _shownSmall{false};
};

// The frame's presentation time in microseconds, computed exactly; none for a time scale of 0.
std::optional<uint64_t> presentationTime(const MediaFrame& frame);
