/*
 * Looks the host's device function up by name at run time, and turns to OpenAL when it is missing
 * or answers null.
 */
#include "zirovezo/VoiceCaptureDevice.h"

#include <dlfcn.h>

std::unique_ptr<CaptureDevice> makeVoiceCaptureDevice() {
    using Source = CaptureDevice* (*)();
    if (auto source = reinterpret_cast<Source>(dlsym(RTLD_DEFAULT, "ZirovezoVoiceCaptureDevice"))) {
        if (CaptureDevice* device = source()) return std::unique_ptr<CaptureDevice>(device);
    }
    return std::make_unique<OpenAlCaptureDevice>();
}
