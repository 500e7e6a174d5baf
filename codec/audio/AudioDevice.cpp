#include "codec/audio/AudioDevice.h"

#include <AL/alc.h>

#include "basekit/DebugOutput.h"

bool openAudioDevice(bool& captureAvailable) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        debugPrintln("AUDIO: no audio output device.");
        return false;
    }
    const ALCchar* captureName = alcGetString(nullptr, ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER);
    captureAvailable = captureName && *captureName;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        debugPrintln("AUDIO: no context on the audio output device.");
        alcCloseDevice(device);
        return false;
    }
    alcMakeContextCurrent(context);
    return true;
}

void closeAudioDevice() {
    ALCcontext* context = alcGetCurrentContext();
    if (!context) {
        return;
    }
    ALCdevice* device = alcGetContextsDevice(context);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
