#include "codec/dm816X/Dm816XVideoDecoder.h"

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "codec/DestinationPicture.h"
#include "codec/MediaFrame.h"
#include "codec/hr320/VemoVideoDecoder.h"

Dm816XVideoDecoder::~Dm816XVideoDecoder() {
    close();
}

void Dm816XVideoDecoder::init() {
    _handle = VemoVideoDecoder::getInstance()->create();
}

void Dm816XVideoDecoder::close() {
    if (_handle != nullptr) {
        VemoVideoDecoder::getInstance()->destroy(_handle);
        _handle = nullptr;
    }
    _width = 0;
    _height = 0;
}

void Dm816XVideoDecoder::reset(int32_t width, int32_t height) {
    if (!VemoVideoDecoder::getInstance()->open(_handle, width, height)) {
        throw Exception("Exception", "codec\\dm816X\\Dm816XVideoCodec", 94, __PRETTY_FUNCTION__, 0,
                        "Video decoder open failed.", nullptr);
    }
    _width = width;
    _height = height;
}

bool Dm816XVideoDecoder::decodeVideo(const MediaFrame& frame, bool /*keepOnKeyFrame*/, uint8_t* planes[3],
                                     uint8_t* destination, uint32_t destinationSize) {
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    if (!DestinationPicture::fits(destination, destinationSize, width, height) ||
        !readable(frame, frame.payloadSize())) {
        return false;
    }
    if (_handle == nullptr) {
        init();
        if (_handle == nullptr) {
            return false;
        }
    }
    if (width != _width || height != _height) {
        reset(width, height);
    }
    const PaddedUnit unit(frame.payload(), frame.payloadSize());
    const int32_t decoded =
        VemoVideoDecoder::getInstance()->decode(_handle, unit.data(), unit.length(), destination,
                                                DestinationPicture::interfaceSize(destinationSize), width);
    if (decoded != unit.length()) {
        debugPrintln(
            "Dm816XVideoDecoder::decodeVideo failed decode size: camera %d, %dx%d, handle %p, decoded %d "
            "of %d",
            frame.channel(), width, height, static_cast<void*>(_handle), decoded, unit.length());
        close();
        return false;
    }
    DestinationPicture::planesYvu(planes, destination, width, height);
    return true;
}

bool Dm816XVideoDecoder::verifyWatermark(const MediaFrame& /*frame*/, uint8_t* /*destination*/,
                                         uint32_t /*destinationSize*/) {
    return true;
}
