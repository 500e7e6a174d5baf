/*
 * Sets up and tears down the sound output that the process shares. The context made on opening is
 * remembered here, so closing acts on that one and not on whichever is current by then.
 */
#include "codec/audio/AudioDevice.h"

#include <AL/alc.h>

#include "basekit/DebugOutput.h"

namespace {
// The context this module made; another library in the process may have made another one current since.
ALCcontext* openedContext = nullptr;
} // namespace

bool openAudioDevice(bool& captureAvailable) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        debugPrintln("AUDIO: no audio output device.");
        return false;
    }
    const ALCchar* captureName = alcGetString(nullptr, ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER);
    // A null name and an empty one both count as no capture device.
    captureAvailable = captureName && *captureName;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        debugPrintln("AUDIO: no context on the audio output device.");
        alcCloseDevice(device);
        return false;
    }
    alcMakeContextCurrent(context);
    openedContext = context;
    return true;
}

void closeAudioDevice() {
    ALCcontext* context = openedContext;
    if (!context) {
        return;
    }
    openedContext = nullptr;
    // Asked for while the context still exists, because the device is not stored anywhere else.
    ALCdevice* device = alcGetContextsDevice(context);
    if (alcGetCurrentContext() == context) {
        alcMakeContextCurrent(nullptr);
    }
    alcDestroyContext(context);
    alcCloseDevice(device);
}
