/*
 * Loads the codec plug-in with dlopen, resolves its C functions by name and forwards decoder calls
 * to them. load has to succeed before open or openHw can give a handle; the handle then goes
 * through decode or decodeHw and back to close, all while the same library stays loaded. The entry
 * pointers and the module handle are shared state without a lock, and load first unloads whatever
 * was there.
 */
#include "codec/CFramewellWrap.h"

#include <algorithm>
#include <dlfcn.h>
#include <sched.h>
#include <unistd.h>

namespace {
// dlsym gives null for a name the library lacks, which is how a missing function shows up later.
// Nothing checks the signature, so each Function type must match the plug-in's.
template <class Function> void bind(void* module, const char* name, Function& entry) {
    entry = reinterpret_cast<Function>(dlsym(module, name));
}

// The plug-in loads FFmpeg from the folder it is given, or from the system's library path when given "".
// On Linux FFmpeg comes from the system; a plug-in folder that carries its own FFmpeg is still used.
constexpr const char* FfmpegCodecLibrary = "libavcodec.so.59";

std::string ffmpegFolderFor(const std::string& pluginFolder) {
    if (pluginFolder.empty() || access((pluginFolder + "/" + FfmpegCodecLibrary).c_str(), R_OK) != 0) {
        return std::string();
    }
    return pluginFolder;
}

// The processors the process may run on: its CPU mask, not the machine's count.
int32_t usableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // The call fails when the kernel's mask does not fit cpu_set_t; the count of online processors
    // then stands in.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return CPU_COUNT(&allowed);
    }
    return static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN));
}
} // namespace

CFramewellWrap* CFramewellWrap::getInstance() {
    return singletonInstance<CFramewellWrap>();
}

CFramewellWrap::~CFramewellWrap() {
    unload();
}

int32_t CFramewellWrap::decoderThreadCount(int32_t processors) {
    // 1 processor gives 0 and is raised to 1, 12 give 6, and 64 give 32, cut to 16.
    return std::clamp(processors / 2, 1, 16);
}

bool CFramewellWrap::load(const std::string& folder) {
    unload();
    _pluginFolder = folder.empty() ? std::string() : folder + "/x86";
    _ffmpegFolder = ffmpegFolderFor(_pluginFolder);
    const std::string path =
        _pluginFolder.empty() ? std::string(LibraryName) : _pluginFolder + "/" + LibraryName;
    // RTLD_NOW makes an unresolved function fail here instead of at a later call, and RTLD_LOCAL
    // keeps the plug-in's symbols from serving libraries loaded afterwards.
    _module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (_module == nullptr) {
        return false;
    }
    bind(_module, "decoder_thread_count", _decoderThreadCount);
    bind(_module, "decoder_open", _decoderOpen);
    bind(_module, "decoder_supportHw", _decoderSupportHw);
    bind(_module, "decoder_openHw", _decoderOpenHw);
    bind(_module, "decoder_close", _decoderClose);
    bind(_module, "decode", _decode);
    bind(_module, "decodeHw", _decodeHw);
    bind(_module, "convert", _convert);
    // Only these three are required. The others may stay null, so their users test them first.
    if (_decoderOpen == nullptr || _decoderClose == nullptr || _decode == nullptr) {
        unload();
        return false;
    }
    if (_decoderThreadCount != nullptr) {
        _decoderThreadCount(decoderThreadCount(usableProcessors()));
    }
    return true;
}

void CFramewellWrap::unload() {
    if (_module != nullptr) {
        dlclose(_module);
    }
    _module = nullptr;
    // The entries point into the library just closed, so they are cleared with it; open and decode
    // then answer null and 1 instead of jumping into unmapped code.
    clearEntries();
}

void CFramewellWrap::clearEntries() {
    _decoderThreadCount = nullptr;
    _decoderOpen = nullptr;
    _decoderSupportHw = nullptr;
    _decoderOpenHw = nullptr;
    _decoderClose = nullptr;
    _decode = nullptr;
    _decodeHw = nullptr;
    _convert = nullptr;
}

bool CFramewellWrap::bound(int32_t entry) const {
    const void* entries[] = {
        reinterpret_cast<const void*>(_decoderThreadCount), reinterpret_cast<const void*>(_decoderOpen),
        reinterpret_cast<const void*>(_decoderSupportHw),   reinterpret_cast<const void*>(_decoderOpenHw),
        reinterpret_cast<const void*>(_decoderClose),       reinterpret_cast<const void*>(_decode),
        reinterpret_cast<const void*>(_decodeHw),           reinterpret_cast<const void*>(_convert)};
    // The range test comes first, so the array is read only at 0 to 7; for example, 5 is "decode".
    return entry >= 0 && entry < 8 && entries[entry] != nullptr;
}

CDecoder* CFramewellWrap::open(int32_t codecByte, int32_t width, int32_t height, int32_t flags) {
    if (_decoderOpen == nullptr) {
        return nullptr;
    }
    return _decoderOpen(_ffmpegFolder.c_str(), codecByte, width, height, flags);
}

CDecoder* CFramewellWrap::openHw(int32_t codecByte, const char* device, int32_t width, int32_t height,
                                 int32_t flags) {
    if (_decoderOpenHw == nullptr) {
        return nullptr;
    }
    return _decoderOpenHw(_ffmpegFolder.c_str(), codecByte, device, width, height, flags);
}

void CFramewellWrap::close(CDecoder* handle) {
    if (handle != nullptr && _decoderClose != nullptr) {
        _decoderClose(handle);
    }
}

int32_t CFramewellWrap::decode(CDecoder* handle, uint8_t* destination, int32_t destinationSize,
                               const uint8_t* data, int32_t length, int32_t width, int32_t height,
                               int32_t pixelLayout, int32_t scale, int32_t& outputWidth,
                               int32_t& outputHeight) {
    if (handle == nullptr || _decode == nullptr) {
        return 1;
    }
    // width and height are this call's own copies, so a value the plug-in writes there does not
    // reach the caller; only outputWidth and outputHeight carry a size back.
    return _decode(handle, destination, destinationSize, data, length, &width, &height, pixelLayout, scale,
                   &outputWidth, &outputHeight);
}

int32_t CFramewellWrap::decodeHw(CDecoder* handle, void** hardwareFrame, const uint8_t* data, int32_t length,
                                 int32_t width, int32_t height) {
    if (handle == nullptr || _decodeHw == nullptr) {
        return 1;
    }
    return _decodeHw(handle, hardwareFrame, data, length, &width, &height);
}
