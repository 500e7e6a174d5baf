/*
 * Mixes OpenAL sound into memory, so that a test can look at the samples. The constructor makes
 * the loopback context current and render() then pulls frames from the device. When the extension,
 * the device or the context is missing, the context stays null, which isOpen() reports and a test
 * must check before rendering.
 */
#include "support/audio/LoopbackAudio.h"

#include <AL/alext.h>
#include <cmath>

LoopbackAudio::LoopbackAudio() {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) {
        return;
    }
    _device = open(nullptr);
    const ALCint attributes[] = {
        ALC_FREQUENCY,  8000, ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT,
        ALC_FLOAT_SOFT, 0};
    _context = _device ? alcCreateContext(_device, attributes) : nullptr;
    if (_context) {
        alcMakeContextCurrent(_context);
    }
}

LoopbackAudio::~LoopbackAudio() {
    // The order matters: a context must not be current when destroyed, and a device closes only
    // after its contexts are gone.
    alcMakeContextCurrent(nullptr);
    if (_context) {
        alcDestroyContext(_context);
    }
    if (_device) {
        alcCloseDevice(_device);
    }
}

std::vector<int16_t> LoopbackAudio::render(int32_t frames) {
    auto renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(_device, "alcRenderSamplesSOFT"));
    std::vector<float> mixed(frames);
    renderSamples(_device, mixed.data(), frames);
    std::vector<int16_t> samples;
    for (float value : mixed) {
        // Rounds to nearest: 0.5 becomes 16384.
        samples.push_back(static_cast<int16_t>(std::lround(value * 32768.0f)));
    }
    return samples;
}
