/*
 * Works out how long a video frame should be held by comparing its stamp with the stamp expected
 * at the given tick. Each clock keeps a reference pair of tick and stamp from which the expected
 * time is extrapolated, and the last pair reported. The audio and video setters feed these pairs,
 * and delayFor picks the clock to follow. The public methods take the mutex, while clear,
 * followAudio and followVideo count on it being held already.
 */
#include "codec/MediaSyncher.h"

#include <cstdlib>

#include "basekit/DebugOutput.h"
#include "platform/sys/TickClock.h"

namespace {
// In microseconds of media time, unlike the limits below, which are in milliseconds.
constexpr uint64_t AudioJump = 500000;
constexpr uint32_t AudioRebase = 360000;
constexpr uint32_t VideoRebase = 60000;
constexpr uint32_t AudioFreshness = 500;
constexpr int64_t LateLimit = 2000;

// The right shift that scales media time at a speed magnitude of 2, 4, ... 64; 0 for any other.
int32_t speedShift(int32_t magnitude) {
    switch (magnitude) {
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    case 16:
        return 4;
    case 32:
        return 5;
    case 64:
        return 6;
    default:
        return 0;
    }
}
} // namespace

MediaSyncher* MediaSyncher::instance() {
    return singletonInstance<MediaSyncher>();
}

MediaSyncher::MediaSyncher() {
    reset(AudioClock | VideoClock);
}

void MediaSyncher::reset(int32_t flags) {
    MutexLock guard(_mutex);
    clear(flags);
}

void MediaSyncher::clear(int32_t flags) {
    if (flags & AudioClock) {
        _audioReferenceTick = 0;
        _audioReferenceStamp = 0;
        _lastAudioTick = 0;
        _lastAudioStamp = 0;
    }
    if (flags & VideoClock) {
        _videoReferenceTick = 0;
        _videoReferenceStamp = 0;
        _lastVideoTick = 0;
        _lastVideoStamp = 0;
    }
}

void MediaSyncher::setAudioClock(uint32_t tick, uint64_t stamp) {
    {
        MutexLock guard(_mutex);
        // A gap of more than half a second forward starts a new reference: after stamp 1000000,
        // stamp 1600000 clears the clock and the code below sets it afresh. A stamp at or before
        // the last one does not count as a jump.
        if (_lastAudioStamp != 0 && stamp > _lastAudioStamp && stamp - _lastAudioStamp > AudioJump) {
            clear(AudioClock);
        }
        _lastAudioTick = tick;
        _lastAudioStamp = stamp;
        if (_audioReferenceTick != 0 && _audioReferenceStamp != 0) {
            // Moving the reference after six minutes of ticks keeps the extrapolated span short.
            if (tick - _audioReferenceTick > AudioRebase) {
                _audioReferenceTick = tick;
                _audioReferenceStamp = stamp;
            }
            return;
        }
        _audioReferenceTick = tick;
        _audioReferenceStamp = stamp;
    }
    debugPrintln("MEDIA SYNC: INIT AUDIO SYNC.");
}

void MediaSyncher::setVideoClock(uint32_t tick, uint64_t stamp) {
    MutexLock guard(_mutex);
    _lastVideoTick = tick;
    _lastVideoStamp = stamp;
    // Moves an existing reference after a minute but does not create the first one; followVideo
    // does that.
    if (_videoReferenceTick != 0 && _videoReferenceStamp != 0 && tick - _videoReferenceTick > VideoRebase) {
        _videoReferenceTick = tick;
        _videoReferenceStamp = stamp;
    }
}

int32_t MediaSyncher::delayFor(uint32_t tick, uint64_t stamp, int32_t speed) {
    // Handled before the lock is taken, because reset takes the same mutex itself.
    if (speed == 0) {
        reset(AudioClock | VideoClock);
        return 0;
    }
    MutexLock guard(_mutex);
    // Unset sound (tick 0) is never fresh, also in the first half second of the tick count.
    const bool audioFresh =
        _lastAudioTick != 0 && platform::sys::getTickCount() - _lastAudioTick < AudioFreshness;
    if (speed == 1 && audioFresh) {
        return followAudio(tick, stamp);
    }
    return followVideo(tick, stamp, speed);
}

int32_t MediaSyncher::followAudio(uint32_t tick, uint64_t stamp) {
    // Ticks are milliseconds, hence the factor 1000. With reference tick 1000 and stamp 5000000,
    // tick 1400 expects 5400000, so a frame stamped 5440000 is held for 40 ms.
    const int64_t expected =
        static_cast<int64_t>(_audioReferenceStamp) + static_cast<int64_t>(tick - _audioReferenceTick) * 1000;
    // Unsets the video reference while the sound leads, so that followVideo starts from a current
    // frame once the sound goes stale.
    _videoReferenceTick = 0;
    _videoReferenceStamp = 0;
    const int64_t delay = (static_cast<int64_t>(stamp) - expected) / 1000;
    // More than two seconds late drops both clocks for a fresh start, yet this frame still gets
    // its negative delay.
    if (delay < -LateLimit) {
        clear(AudioClock | VideoClock);
    }
    return static_cast<int32_t>(delay);
}

int32_t MediaSyncher::followVideo(uint32_t tick, uint64_t stamp, int32_t speed) {
    // The first frame after a clear becomes the reference and has nothing to be measured against,
    // so its delay is the gap to the last frame shown, or 0 if there was none.
    if (_videoReferenceTick == 0 || _videoReferenceStamp == 0) {
        _videoReferenceTick = tick;
        _videoReferenceStamp = stamp;
        const int32_t delay =
            _lastVideoStamp != 0 ? static_cast<int32_t>((stamp - _lastVideoStamp) / 1000) : 0;
        debugPrintln("MEDIA SYNC: INIT VIDEO SYNC.(%d)", delay);
        return delay;
    }
    const bool forward = speed > 0;
    const int32_t shift = speedShift(std::abs(speed));
    const int64_t reference = static_cast<int64_t>(_videoReferenceStamp);
    const int64_t elapsed = static_cast<int64_t>(tick - _videoReferenceTick) * 1000;
    const int64_t expected = forward ? reference + elapsed : reference - elapsed;
    const int64_t current = static_cast<int64_t>(stamp);
    // At speed 4 the shift is 2: a stamp 4000000 past the reference scales to 1000000 and is due
    // one second after the reference tick. Reverse play mirrors the sums, so a positive delay
    // means early in both directions.
    const int64_t scaled =
        forward ? reference + ((current - reference) >> shift) : reference - ((reference - current) >> shift);
    const int64_t delay = forward ? (scaled - expected) / 1000 : (expected - scaled) / 1000;
    if (delay < 0) {
        const int64_t last = static_cast<int64_t>(_lastVideoStamp);
        const int32_t jump =
            static_cast<int32_t>(forward ? (last - current) / 1000 : (current - last) / 1000);
        // A late frame that lies over two seconds behind the last one shown, seen in the direction
        // of play, is a jump in the media, so it becomes the new reference at once.
        if (jump > LateLimit) {
            _videoReferenceTick = tick;
            _videoReferenceStamp = stamp;
            return static_cast<int32_t>(delay);
        }
    }
    // Too far off in either direction: the next frame sets a new reference.
    if (delay > LateLimit || delay < -LateLimit) {
        clear(VideoClock);
    }
    return static_cast<int32_t>(delay);
}
