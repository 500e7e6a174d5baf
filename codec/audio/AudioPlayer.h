#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "basekit/thread/Mutex.h"

// Plays blocks of 16-bit signed mono PCM through one OpenAL source of the current context, over a fixed
// pool of 80 buffers. Playback starts once about 120 ms of sound is queued; a backlog of live sound over
// 360 ms can be thrown away. Without an audio device (no current context) the player drops every block.
class AudioPlayer {
public:
    static constexpr int32_t BufferCount = 80;

    AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;
    virtual ~AudioPlayer();

    // Queues one block at the frequency (a block with frequency 0 never starts the source; one shorter than
    // a sample is dropped). Dropped while muted or when no buffer is free.
    void play(const uint8_t* pcm, int32_t bytes, int32_t frequency);
    // Stops the source; queued buffers stay queued.
    void stop();
    // Keeps only the newest 120 ms when more than 360 ms wait, and plays on at once.
    void dropBacklog();
    // Clamps to 0 ... 100 and sets the gain of the current context's listener to value / 50.
    static int32_t setVolume(int32_t value);
    // Buffers not queued on the source; all of them without a device.
    int32_t freeBufferCount();
    bool isMuted() const { return _muted; }
    // Blocks queueing; the caller stops the player when it mutes it.
    void setMuted(bool muted) { _muted = muted; }
    // False when the player was made without an audio device.
    bool hasDevice() const { return _hasDevice; }

private:
    // Blocks of bytes that hold the milliseconds of sound in the format, plus one.
    static int32_t blocksFor(int32_t milliseconds, int32_t frequency, int32_t samples);
    void takeBackProcessed();
    void recordFormat(uint32_t buffer);

    int32_t _frequency = 0;
    int32_t _bits = 0;
    int32_t _channels = 0;
    int32_t _size = 0;
    int32_t _bufferCount = BufferCount;
    std::atomic<bool> _muted{false};
    Mutex _mutex;
    std::deque<uint32_t> _free;
    std::vector<uint32_t> _buffers;
    uint32_t _source = 0;
    bool _hasDevice = false;
};
