/*
 * Keeps one process-wide state behind a mutex and starts or stops the decoder libraries under that
 * lock. A second start, or a stop without a start, returns at once because of the started flag.
 * The plug-in result and the hardware settings are stored here for decoders to query later.
 */
#include "codec/CodecModule.h"

#include "basekit/thread/Mutex.h"
#include "codec/CFramewellWrap.h"
#include "codec/H264Decoder.h"
#include "codec/hr320/VemoVideoDecoder.h"
#include "codec/watermark/WatermarkDetector.h"
#include "platform/sys/Folders.h"

namespace {
struct ModuleState {
    Mutex mutex;
    bool started = false;
    bool pluginLoaded = false;
    bool hwAccel = false;
    std::string hwDevice;
};

// A function-local static is built on first use, so the state is ready even for a call made during
// static initialisation.
ModuleState& moduleState() {
    static ModuleState state;
    return state;
}

// The first folder that loads wins, and later places are not tried.
bool loadPlugin(const char* moduleFolder) {
    CFramewellWrap* plugin = CFramewellWrap::getInstance();
    if (plugin->load(platform::sys::programFolder() + "/codec")) {
        return true;
    }
    if (moduleFolder != nullptr && plugin->load(moduleFolder)) {
        return true;
    }
    return plugin->load("");
}
} // namespace

void codecModuleInit(const char* moduleFolder) {
    ModuleState& state = moduleState();
    MutexLock guard(state.mutex);
    if (state.started) {
        return;
    }
    // The Hr320 family: the watermark detector and the shared H.264 decoder.
    Init();
    VemoVideoDecoder::getInstance()->start();
    // The DM816x family shares the same decoder.
    VemoVideoDecoder::getInstance()->start();
    H264Decoder::startInterface();
    state.pluginLoaded = loadPlugin(moduleFolder);
    // Set last, still under the lock, so codecModuleStarted cannot answer true while the libraries
    // are half started.
    state.started = true;
}

void codecModuleTerm() {
    ModuleState& state = moduleState();
    MutexLock guard(state.mutex);
    if (!state.started) {
        return;
    }
    PostProcessing();
    // Two stops balance the two starts in codecModuleInit; keep the numbers equal.
    VemoVideoDecoder::getInstance()->stop();
    VemoVideoDecoder::getInstance()->stop();
    H264Decoder::stopInterface();
    CFramewellWrap::getInstance()->unload();
    // codecModuleInit leaves the hardware switch alone, so a setting made before the start holds.
    // After a stop it must be made again.
    state.hwAccel = false;
    state.hwDevice.clear();
    state.pluginLoaded = false;
    state.started = false;
}

bool codecModuleSetHwAccel(bool enabled, const char* device) {
    ModuleState& state = moduleState();
    MutexLock guard(state.mutex);
    state.hwAccel = enabled;
    state.hwDevice = device != nullptr ? device : "";
    return enabled;
}

bool codecModuleStarted() {
    ModuleState& state = moduleState();
    MutexLock guard(state.mutex);
    return state.started;
}

bool codecModulePluginLoaded() {
    ModuleState& state = moduleState();
    MutexLock guard(state.mutex);
    return state.pluginLoaded;
}

bool codecModuleHwAccel() {
    ModuleState& state = moduleState();
    MutexLock guard(state.mutex);
    return state.hwAccel;
}

std::string codecModuleHwDevice() {
    ModuleState& state = moduleState();
    MutexLock guard(state.mutex);
    // The copy is made while the lock is held, so a later change cannot disturb the caller's
    // string.
    return state.hwDevice;
}
