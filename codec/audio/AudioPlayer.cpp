/*
 * Streams PCM blocks by moving buffers between the _free list and the source's queue. Each play
 * call first takes back the buffers already played, then fills and queues one, and starts the
 * source once enough are waiting. The format read from buffers taken back is what dropBacklog uses
 * to turn milliseconds into blocks. _mutex guards the list, the format and the queue.
 */
#include "codec/audio/AudioPlayer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>

#include "basekit/DebugOutput.h"

namespace {
constexpr int32_t PrebufferMs = 120;
constexpr int32_t BacklogMs = 360;
} // namespace

AudioPlayer::AudioPlayer() {
    if (!alcGetCurrentContext()) {
        debugPrintln("AUDIO: no audio device, sound is not played.");
        return;
    }
    // Clears an error left by earlier calls, so that the check below sees only the two generating
    // calls.
    alGetError();
    _buffers.resize(_bufferCount);
    alGenBuffers(_bufferCount, _buffers.data());
    alGenSources(1, &_source);
    if (alGetError() != AL_NO_ERROR) {
        debugPrintln("AUDIO: no buffers or source on the audio device.");
        alDeleteSources(1, &_source);
        alDeleteBuffers(_bufferCount, _buffers.data());
        // The empty list tells the destructor that there is nothing to delete.
        _buffers.clear();
        return;
    }
    alSource3f(_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(_source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSource3f(_source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
    alSourcef(_source, AL_PITCH, 1.0f);
    alSourcef(_source, AL_GAIN, 1.0f);
    // With no distance model, no rolloff and a source fixed to the listener, only the gains affect
    // the loudness.
    alSourcef(_source, AL_REFERENCE_DISTANCE, 0.0f);
    alSourcef(_source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(_source, AL_LOOPING, AL_FALSE);
    alDistanceModel(AL_NONE);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, 1.0f);
    _free.assign(_buffers.begin(), _buffers.end());
    _hasDevice = true;
}

AudioPlayer::~AudioPlayer() {
    if (!_buffers.empty()) {
        // The source goes first, since OpenAL refuses to delete buffers still queued on one.
        alDeleteSources(1, &_source);
        alDeleteBuffers(_bufferCount, _buffers.data());
    }
}

int32_t AudioPlayer::blocksFor(int32_t milliseconds, int32_t frequency, int32_t samples) {
    // At 8000 Hz and 160 samples a block, 120 ms are 960 samples or 6 blocks, so the result is 7;
    // 360 ms give 19. The 64-bit product cannot overflow, and samples must not be 0, which both
    // callers check.
    return static_cast<int32_t>(static_cast<int64_t>(milliseconds) * frequency / 1000 / samples + 1);
}

void AudioPlayer::recordFormat(uint32_t buffer) {
    ALint value = 0;
    const std::pair<ALenum, int32_t*> fields[] = {
        {AL_FREQUENCY, &_frequency}, {AL_BITS, &_bits}, {AL_CHANNELS, &_channels}, {AL_SIZE, &_size}};
    for (const auto& [parameter, field] : fields) {
        value = 0;
        alGetBufferi(buffer, parameter, &value);
        // A value of 0 keeps the last known one, so a query that yields nothing does not wipe the
        // format.
        if (value != 0) {
            *field = value;
        }
    }
}

void AudioPlayer::takeBackProcessed() {
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        if (buffer != 0) {
            recordFormat(buffer);
            _free.push_back(buffer);
        }
    }
}

void AudioPlayer::play(const uint8_t* pcm, int32_t bytes, int32_t frequency) {
    MutexLock guard(_mutex);
    if (!_hasDevice) {
        return;
    }
    // Done before the muted check, so played buffers return to the pool even while new blocks are
    // dropped. After stop() everything queued counts as processed and comes back here.
    takeBackProcessed();
    // A stopped source counts every buffer queued on it as played, also the ones queued after it stopped:
    // back to the initial state, so that blocks gather again until the source is started.
    ALint state = 0;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
        alSourceRewind(_source);
    }
    const int32_t samples = bytes / 2;
    if (_muted || _free.empty() || samples <= 0 || !pcm) {
        return;
    }
    ALuint buffer = _free.front();
    _free.pop_front();
    // The size is rounded down to whole samples: a block of 5 bytes queues 4.
    alBufferData(buffer, AL_FORMAT_MONO16, pcm, samples * 2, frequency);
    alSourceQueueBuffers(_source, 1, &buffer);

    ALint queued = 0;
    alGetSourcei(_source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && frequency > 0 && queued >= blocksFor(PrebufferMs, frequency, samples)) {
        alSourcePlay(_source);
    }
}

void AudioPlayer::stop() {
    MutexLock guard(_mutex);
    if (_hasDevice) {
        alSourceStop(_source);
    }
}

void AudioPlayer::dropBacklog() {
    MutexLock guard(_mutex);
    // The format is unknown until a first buffer has been taken back, so until then nothing is
    // dropped.
    if (!_hasDevice || _frequency == 0 || _bits == 0 || _channels == 0 || _size == 0) {
        return;
    }
    // A buffer of 320 bytes with 16 bits and one channel gives 320 / 2 / 1 = 160 samples.
    const int32_t samples = _size / std::max(_bits / 8, 1) / _channels;
    if (samples <= 0) {
        return;
    }
    const int32_t limit = blocksFor(BacklogMs, _frequency, samples);
    ALint queued = 0;
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    // Processed buffers are still queued but already heard, so they do not count as waiting.
    if (limit < 0 || queued - processed <= limit) {
        return;
    }
    // Stopping marks every queued buffer as processed; otherwise the ones not yet played could not
    // be unqueued.
    alSourceStop(_source);
    const int32_t keep = blocksFor(PrebufferMs, _frequency, samples);
    // Buffers leave oldest first. With 30 queued and 7 to keep, the first 23 become free and the
    // last 7 go back to the end of the queue in their old order. The count is fixed beforehand, so
    // the requeued ones are not taken out again.
    for (ALint i = queued; i >= 1; --i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        if (buffer == 0) {
            continue;
        }
        if (i > keep) {
            _free.push_back(buffer);
        } else {
            recordFormat(buffer);
            alSourceQueueBuffers(_source, 1, &buffer);
        }
    }
    alSourcePlay(_source);
}

int32_t AudioPlayer::setVolume(int32_t value) {
    const int32_t clamped = std::clamp(value, 0, 100);
    // A value of 50 leaves the sound unchanged and 100 doubles its amplitude.
    alListenerf(AL_GAIN, static_cast<ALfloat>(clamped) / 50.0f);
    return clamped;
}

int32_t AudioPlayer::freeBufferCount() {
    MutexLock guard(_mutex);
    return _hasDevice ? static_cast<int32_t>(_free.size()) : _bufferCount;
}
