/*
 * Wraps the calls of the H.264 decoder library so that callers get null, false or 0 where a call
 * fails. A handle goes through create, open, decode and destroy in that order, as
 * Hr320VideoDecoder uses it, while start and stop concern the library as a whole. The mutex covers
 * _started and _handles as well as the library calls that create, open and destroy handles.
 */
#include "codec/hr320/VemoVideoDecoder.h"

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "codec/VemoH264Decoder.h"

VemoVideoDecoder* VemoVideoDecoder::getInstance() {
    return singletonInstance<VemoVideoDecoder>();
}

void VemoVideoDecoder::start() {
    MutexLock guard(_mutex);
    _started = true;
}

// Without a start nothing is freed. _started falls even when the free call throws, so a second
// stop does nothing until the next start.
void VemoVideoDecoder::stop() {
    MutexLock guard(_mutex);
    if (!_started) {
        return;
    }
    try {
        vemo_h264_decoder_free();
    } catch (...) {
    }
    _handles = 0;
    _started = false;
}

VemoH264Decoder* VemoVideoDecoder::create() {
    MutexLock guard(_mutex);
    try {
        VemoH264Decoder* handle = vemo_h264_decoder_create();
        // Only real handles are counted; a null goes back to the caller as it is.
        if (handle != nullptr) {
            ++_handles;
        }
        return handle;
    } catch (...) {
        debugPrintln("VemoVideoDecoder::vemo_h264_decoder_create catch exception");
        return nullptr;
    }
}

bool VemoVideoDecoder::destroy(VemoH264Decoder* handle) {
    MutexLock guard(_mutex);
    // Null counts as done and leaves the count alone.
    if (handle == nullptr) {
        return true;
    }
    try {
        vemo_h264_decoder_destroy(handle);
        --_handles;
        return true;
    } catch (...) {
        debugPrintln("VemoVideoDecoder::vemo_h264_decoder_destroy catch exception");
        return false;
    }
}

bool VemoVideoDecoder::open(VemoH264Decoder* handle, int32_t width, int32_t height) {
    MutexLock guard(_mutex);
    try {
        // The library answers 0 for failure; the exception thrown here is caught just below, so it
        // is logged and comes back as false.
        if (vemo_h264_decoder_open(handle, width, height) == 0) {
            throw Exception("Exception", "codec\\hr320\\VemoVideoDecoder", 107, __PRETTY_FUNCTION__, 0,
                            "Video decoder open failed.", nullptr);
        }
        return true;
    } catch (const Exception& e) {
        debugPrintExceptionln(e);
        return false;
    }
}

int32_t VemoVideoDecoder::decode(VemoH264Decoder* handle, const uint8_t* data, int32_t length,
                                 uint8_t* buffer, int32_t bufferSize, int32_t lineWidth) {
    // A null handle and an exception both give 0, which Hr320VideoDecoder::decodeUnit takes for a
    // failed unit.
    if (handle == nullptr) {
        return 0;
    }
    try {
        return vemo_h264_decoder_decode(handle, data, length, buffer, bufferSize, lineWidth,
                                        VemoH264Decoder::FrameLayout);
    } catch (...) {
        debugPrintln("VemoVideoDecoder::decode catch exception");
        return 0;
    }
}

int32_t VemoVideoDecoder::decodeShared(VemoH264Decoder* handle, const uint8_t* data, int32_t length, int32_t width,
                                       int32_t height, SharedPicture& picture) {
    if (handle == nullptr) {
        return 0;
    }
    try {
        return handle->decodeShared(data, length, width, height, picture);
    } catch (...) {
        // The same text as in decode, so the log does not tell the two calls apart.
        debugPrintln("VemoVideoDecoder::decode catch exception");
        return 0;
    }
}

bool VemoVideoDecoder::started() {
    MutexLock guard(_mutex);
    return _started;
}

int32_t VemoVideoDecoder::handleCount() {
    MutexLock guard(_mutex);
    return _handles;
}
