/*
 * Decodes through a handle that the shared VemoVideoDecoder instance creates and destroys, and
 * remembers the size it was last opened for. Both decode paths take the same steps: prepare()
 * creates the handle if needed and reopens it when the size changes, the payload goes in as a
 * PaddedUnit, and decoded() compares the bytes consumed with the unit's length. A mismatch closes
 * the handle, so the next frame starts on a new one.
 */
#include "codec/dm816X/Dm816XVideoDecoder.h"

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "codec/DestinationPicture.h"
#include "codec/MediaFrame.h"
#include "codec/VemoH264Decoder.h"
#include "codec/hr320/VemoVideoDecoder.h"

Dm816XVideoDecoder::~Dm816XVideoDecoder() {
    close();
}

void Dm816XVideoDecoder::init() {
    // The result may be null, which is not reported here; prepare() tests the handle again after
    // calling init().
    _handle = VemoVideoDecoder::getInstance()->create();
    if (_handle != nullptr) {
        // Applies a setting made before the handle existed. The flag outlives close(), so a
        // decoder created again gets it too.
        _handle->setLoopFilterSkipped(_loopFilterSkipped);
    }
}

void Dm816XVideoDecoder::setLoopFilterSkipped(bool skipped) {
    _loopFilterSkipped = skipped;
    if (_handle != nullptr) {
        _handle->setLoopFilterSkipped(skipped);
    }
}

void Dm816XVideoDecoder::close() {
    if (_handle != nullptr) {
        VemoVideoDecoder::getInstance()->destroy(_handle);
        _handle = nullptr;
    }
    // With the size back at 0x0, the next frame of a positive size differs from it and makes
    // prepare() open the new handle.
    _width = 0;
    _height = 0;
}

void Dm816XVideoDecoder::reset(int32_t width, int32_t height) {
    if (!VemoVideoDecoder::getInstance()->open(_handle, width, height)) {
        throw Exception("Exception", "codec\\dm816X\\Dm816XVideoCodec", 94, __PRETTY_FUNCTION__, 0,
                        "Video decoder open failed.", nullptr);
    }
    // Stored only after a successful open, so when the open throws, the next frame of the new size
    // tries again.
    _width = width;
    _height = height;
}

bool Dm816XVideoDecoder::prepare(const MediaFrame& frame) {
    if (!readable(frame, frame.payloadSize())) {
        return false;
    }
    if (_handle == nullptr) {
        init();
        if (_handle == nullptr) {
            return false;
        }
    }
    if (frame.width() != _width || frame.height() != _height) {
        reset(frame.width(), frame.height());
    }
    return true;
}

bool Dm816XVideoDecoder::decoded(const MediaFrame& frame, int32_t consumed, int32_t length) {
    if (consumed == length) {
        return true;
    }
    debugPrintln("Dm816XVideoDecoder::decodeVideo failed decode size: camera %d, %dx%d, handle %p, decoded %d "
                 "of %d",
                 frame.channel(), frame.width(), frame.height(), static_cast<void*>(_handle), consumed, length);
    close();
    return false;
}

bool Dm816XVideoDecoder::decodeVideo(const MediaFrame& frame, bool /*keepOnKeyFrame*/, uint8_t* planes[3],
                                     uint8_t* destination, uint32_t destinationSize) {
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    // The destination is tested before prepare(), so a refused one neither creates nor reopens the
    // decoder.
    if (!DestinationPicture::fits(destination, destinationSize, width, height) || !prepare(frame)) {
        return false;
    }
    const PaddedUnit unit(frame.payload(), frame.payloadSize());
    const int32_t consumed =
        VemoVideoDecoder::getInstance()->decode(_handle, unit.data(), unit.length(), destination,
                                                DestinationPicture::interfaceSize(destinationSize), width);
    // Measured against the padded unit's length, as that is what the decoder was given. On failure
    // the caller's planes are left as they were.
    if (!decoded(frame, consumed, unit.length())) {
        return false;
    }
    DestinationPicture::planesYvu(planes, destination, width, height);
    return true;
}

bool Dm816XVideoDecoder::decodeSharedPicture(const MediaFrame& frame, SharedPicture& picture) {
    // There is no destination test on this path to look at the size, so it is checked here before
    // the decoder is touched.
    if (frame.width() <= 0 || frame.height() <= 0 || !prepare(frame)) {
        return false;
    }
    const PaddedUnit unit(frame.payload(), frame.payloadSize());
    const int32_t consumed = VemoVideoDecoder::getInstance()->decodeShared(_handle, unit.data(), unit.length(),
                                                                           frame.width(), frame.height(), picture);
    return decoded(frame, consumed, unit.length());
}

bool Dm816XVideoDecoder::verifyWatermark(const MediaFrame& /*frame*/, uint8_t* /*destination*/,
                                         uint32_t /*destinationSize*/) {
    return true;
}
