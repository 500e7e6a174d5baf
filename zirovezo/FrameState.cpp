/*
 * Tracks a tile's frame sequence and paces its drawing, with one mutex guarding the fields used
 * for both.
 */
#include "zirovezo/FrameState.h"

#include "codec/MediaFrame.h"

void FrameState::reset() {
    MutexLock guard(_mutex);
    _resynchronise = 1;
    _tick = 0;
    _time = 0;
    _last = 0;
}

void FrameState::resynchronise() {
    MutexLock guard(_mutex);
    _resynchronise = 1;
}

bool FrameState::waitsForKeyFrame() {
    MutexLock guard(_mutex);
    return _resynchronise != 0;
}

FrameState::Check FrameState::check(uint16_t sequence) {
    MutexLock guard(_mutex);
    if (_resynchronise) {
        if (sequence != 0) return Check::Waiting;
        _resynchronise = 0;
    }
    // Added in 32 bits, so after 65535 no number but 0 fits. After 41, a 43 is a gap, and
    // everything up to the next 0 is refused.
    if (sequence != 0 && static_cast<uint32_t>(sequence) != static_cast<uint32_t>(_last) + 1) {
        _resynchronise = 1;
        return Check::Gap;
    }
    _last = sequence;
    return Check::Accepted;
}

uint32_t FrameState::holdFor(uint64_t presentation, uint32_t tick, int32_t tolerance) {
    MutexLock guard(_mutex);
    uint32_t hold = 0;
    if (_tick != 0 && _time != 0) {
        // A time earlier than the last one wraps to a huge delta and so causes no hold.
        const uint64_t delta = (presentation - _time) / 1000;
        if (delta <= 1000) {
            // With tolerance 5, frames 40 ms apart and 10 ms since the last tick, the hold is 5 +
            // 40 - 10 = 35 ms.
            const int64_t wait = static_cast<int64_t>(tolerance) + static_cast<int64_t>(delta) +
                                 static_cast<int32_t>(_tick - tick);
            if (wait > 0) hold = static_cast<uint32_t>(wait < 1000 ? wait : 1000);
        }
    }
    _tick = tick;
    _time = presentation;
    return hold;
}

std::optional<uint64_t> presentationTime(const MediaFrame& frame) {
    const uint64_t scale = frame.timeScale();
    if (scale == 0) return std::nullopt;
    const uint64_t stamp = frame.timeStamp();
    // Splitting off whole seconds avoids overflow: 135000 at scale 90000 gives 1000000 + 500000.
    return stamp / scale * 1000000u + stamp % scale * 1000000u / scale;
}
