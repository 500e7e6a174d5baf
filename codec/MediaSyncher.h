#pragma once

#include <cstdint>

#include "basekit/thread/ISingleton.h"
#include "basekit/thread/Mutex.h"

// Paces the video frames of playback: follows the sound while it plays at normal speed, the wall clock
// otherwise. Ticks are the system's millisecond tick count (compared by unsigned difference), stamps media
// time in microseconds; 0 means not set.
class MediaSyncher : public ISingleton {
public:
    // Bits of reset.
    static constexpr int32_t AudioClock = 1;
    static constexpr int32_t VideoClock = 2;

    static MediaSyncher* instance();

    // Bit 0 clears the audio clock, bit 1 the video clock.
    void reset(int32_t flags);
    // After each audio frame handed to the player.
    void setAudioClock(uint32_t tick, uint64_t stamp);
    // After each video frame shown.
    void setVideoClock(uint32_t tick, uint64_t stamp);
    // Milliseconds to hold the frame with this stamp (negative: late); speed is signed, 0 stopped.
    int32_t delayFor(uint32_t tick, uint64_t stamp, int32_t speed);

private:
    template <class T> friend T* singletonInstance();
    MediaSyncher();

    void clear(int32_t flags);
    int32_t followAudio(uint32_t tick, uint64_t stamp);
    int32_t followVideo(uint32_t tick, uint64_t stamp, int32_t speed);

    Mutex _mutex;
    uint32_t _audioReferenceTick = 0;
    uint64_t _audioReferenceStamp = 0;
    uint32_t _lastAudioTick = 0;
    uint64_t _lastAudioStamp = 0;
    uint32_t _videoReferenceTick = 0;
    uint64_t _videoReferenceStamp = 0;
    uint32_t _lastVideoTick = 0;
    uint64_t _lastVideoStamp = 0;
};
