/*
 * Decodes H.264 frames either into the caller's buffer or as a picture shared by the decoder. Both
 * ways pass through prepare(), which creates the handle when there is none and, on a key frame,
 * lets needsReset() decide whether reset() opens it again. Other frames are taken only at the size
 * last opened, so decoding starts with a key frame. One process-wide mutex covers the user count
 * and the creation and opening of decoders; decoding runs outside it.
 */
#include "codec/H264Decoder.h"

#include "basekit/Exception.h"
#include "codec/DestinationPicture.h"
#include "codec/MediaFrame.h"
#include "codec/VemoH264Decoder.h"

namespace {
int32_t interfaceUserCount = 0;
}

Mutex& H264Decoder::interfaceMutex() {
    // A function-local static is constructed on first use, so the lock is ready even for calls
    // made during static initialisation.
    static Mutex mutex;
    return mutex;
}

void H264Decoder::startInterface() {
    MutexLock guard(interfaceMutex());
    ++interfaceUserCount;
}

void H264Decoder::stopInterface() {
    MutexLock guard(interfaceMutex());
    // The tables are freed while the count is still 1 and the lock is held, so no other user can
    // be counted in during the release. A stop at count 0 changes nothing.
    if (interfaceUserCount == 1) {
        vemo_h264_decoder_free();
    }
    if (interfaceUserCount > 0) {
        --interfaceUserCount;
    }
}

int32_t H264Decoder::interfaceUsers() {
    MutexLock guard(interfaceMutex());
    return interfaceUserCount;
}

H264Decoder::~H264Decoder() {
    close();
}

void H264Decoder::init() {
    MutexLock guard(interfaceMutex());
    _handle = vemo_h264_decoder_create();
    if (_handle != nullptr) {
        // A new handle gets the setting stored by setLoopFilterSkipped(), which may have been
        // called before any handle existed.
        _handle->setLoopFilterSkipped(_loopFilterSkipped);
    }
}

void H264Decoder::setLoopFilterSkipped(bool skipped) {
    _loopFilterSkipped = skipped;
    if (_handle != nullptr) {
        _handle->setLoopFilterSkipped(skipped);
    }
}

void H264Decoder::close() {
    vemo_h264_decoder_destroy(_handle);
    _handle = nullptr;
    // prepare() accepts only sizes above 0, so a size of 0 x 0 makes the next key frame reopen the
    // decoder and refuses other frames until then.
    _width = 0;
    _height = 0;
}

void H264Decoder::reset(int32_t width, int32_t height) {
    MutexLock guard(interfaceMutex());
    if (vemo_h264_decoder_open(_handle, width, height) == 0) {
        throw Exception("Exception", "codec\\H264Decoder", 128, __PRETTY_FUNCTION__, 0,
                        "Video decoder open failed.", nullptr);
    }
    _width = width;
    _height = height;
}

bool H264Decoder::needsReset(const MediaFrame& frame, int32_t width, int32_t height) {
    // The tests below don't return early: the configuration and the time must be stored on every
    // key frame, or the next comparison would use old values.
    bool reopen = width != _width || height != _height;
    const std::string config = frame.streamConfig();
    if (config != _streamConfig) {
        _streamConfig = config;
        reopen = true;
    }
    const DateTime time = frame.dateTime();
    if (!_lastKeyFrameTime) {
        reopen = true;
    } else {
        const int64_t gap = time.secondsBetween(*_lastKeyFrameTime);
        // Both directions count, so a clock set back also reopens. A gap of 60 seconds keeps the
        // decoder, 61 or -61 reopens it.
        if (gap > KeyFrameGapSeconds || gap < -KeyFrameGapSeconds) {
            reopen = true;
        }
    }
    _lastKeyFrameTime = time;
    return reopen;
}

bool H264Decoder::prepare(const MediaFrame& frame) {
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    if (width <= 0 || height <= 0 || !readable(frame, frame.payloadSize())) {
        return false;
    }
    if (_handle == nullptr) {
        init();
        if (_handle == nullptr) {
            return false;
        }
    }
    if (frame.isKeyFrame()) {
        if (needsReset(frame, width, height)) {
            reset(width, height);
        }
        return true;
    }
    return width == _width && height == _height;
}

bool H264Decoder::decodeVideo(const MediaFrame& frame, bool /*keepOnKeyFrame*/, uint8_t* planes[3],
                              uint8_t* destination, uint32_t destinationSize) {
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    // The destination is checked first, so a buffer that is too small leaves the decoder and the
    // stored key frame time untouched.
    if (!DestinationPicture::fits(destination, destinationSize, width, height) || !prepare(frame)) {
        return false;
    }
    const PaddedUnit unit(frame.payload(), frame.payloadSize());
    const int32_t decoded = vemo_h264_decoder_decode(_handle, unit.data(), unit.length(), destination,
                                                     DestinationPicture::interfaceSize(destinationSize),
                                                     width, VemoH264Decoder::FrameLayout);
    // Success means that the decoder consumed the whole unit; any other count gives no picture,
    // and planes stays unset.
    if (decoded != unit.length()) {
        return false;
    }
    DestinationPicture::planesYvu(planes, destination, width, height);
    return true;
}

bool H264Decoder::decodeSharedPicture(const MediaFrame& frame, SharedPicture& picture) {
    if (!prepare(frame)) {
        return false;
    }
    const PaddedUnit unit(frame.payload(), frame.payloadSize());
    return _handle->decodeShared(unit.data(), unit.length(), frame.width(), frame.height(), picture) ==
           unit.length();
}
