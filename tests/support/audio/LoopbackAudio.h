#pragma once

#include <AL/alc.h>
#include <cstdint>
#include <vector>

// An OpenAL Soft loopback device at 8000 Hz mono as the current context: sound is mixed only when the
// test renders it, so buffers are played exactly as far as the test says.
class LoopbackAudio {
public:
    LoopbackAudio();
    LoopbackAudio(const LoopbackAudio&) = delete;
    LoopbackAudio& operator=(const LoopbackAudio&) = delete;
    ~LoopbackAudio();

    bool isOpen() const { return _context != nullptr; }
    // Mixes the next frames samples (as floats, without dither), at the 16-bit scale.
    std::vector<int16_t> render(int32_t frames);

private:
    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
};
