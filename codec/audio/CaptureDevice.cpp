/*
 * Wraps the ALC capture calls around one device handle, which open() fills and close() clears.
 * Without a handle, start, stop and read do nothing and availableFrames answers 0, so a failed
 * open needs no special care from these calls. The support and name queries do not use the handle.
 */
#include "codec/audio/CaptureDevice.h"

#include <AL/alc.h>

bool OpenAlCaptureDevice::isSupported() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* output = context ? alcGetContextsDevice(context) : nullptr;
    return output && alcIsExtensionPresent(output, "ALC_EXT_CAPTURE");
}

std::string OpenAlCaptureDevice::defaultName() {
    const ALCchar* name = alcGetString(nullptr, ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER);
    return name ? name : "";
}

std::vector<std::string> OpenAlCaptureDevice::names() {
    std::vector<std::string> list;
    const ALCchar* name = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // A list of zero-terminated names, ended by an empty one.
    while (name && *name) {
        list.emplace_back(name);
        // Steps over the name and its terminating zero: "Mic" advances 4 bytes, to the next name
        // or to the end of the list.
        name += list.back().size() + 1;
    }
    return list;
}

bool OpenAlCaptureDevice::open(const std::string& name, uint32_t frequency, int32_t format,
                               int32_t bufferFrames) {
    // The handle is overwritten below, so a device still open must be closed first or it would
    // leak.
    close();
    // A null name asks OpenAL for the default capture device.
    _device = alcCaptureOpenDevice(name.empty() ? nullptr : name.c_str(), frequency, format, bufferFrames);
    return _device != nullptr;
}

void OpenAlCaptureDevice::close() {
    if (_device) {
        alcCaptureCloseDevice(_device);
        _device = nullptr;
    }
}

void OpenAlCaptureDevice::start() {
    if (_device) {
        alcCaptureStart(_device);
    }
}

void OpenAlCaptureDevice::stop() {
    if (_device) {
        alcCaptureStop(_device);
    }
}

int32_t OpenAlCaptureDevice::availableFrames() {
    ALCint frames = 0;
    if (_device) {
        alcGetIntegerv(_device, ALC_CAPTURE_SAMPLES, 1, &frames);
    }
    return frames;
}

void OpenAlCaptureDevice::read(void* target, int32_t frames) {
    if (_device && frames > 0) {
        alcCaptureSamples(_device, target, frames);
    }
}
