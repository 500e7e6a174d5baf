/*
 * Decodes Motion JPEG frames with a kit decoder made for the current frame size. decodeVideo()
 * makes it on first use, remakes it when the size changes, and then hands out pointers into the
 * kit's picture. A kit failure is thrown, while unusable input or too small a picture answers
 * false.
 */
#include "codec/MJPEGDecoder.h"

#include "codec/Hi3511MJPEGDecoderException.h"
#include "codec/MediaFrame.h"
#include "platform/chipkit/MjpegDecoderKit.h"

namespace kit = platform::chipkit;

namespace {
constexpr const char* Source = "codec\\MJPEGDecoder";

uint32_t roundUp16(int32_t side) {
    // Adding 15 and clearing the low four bits rounds up: 1080 becomes 1088, 240 stays 240.
    return (static_cast<uint32_t>(side) + 15u) & ~15u;
}
} // namespace

MJPEGDecoder::~MJPEGDecoder() {
    close();
}

void MJPEGDecoder::init() {
    const kit::MjpegDecoderAttributes attributes{roundUp16(_width), roundUp16(_height), 0};
    _decoder = kit::mjpegDecoderCreate(&attributes);
    if (_decoder == nullptr) {
        throw Hi3511MJPEGDecoderException(Source, 35, __PRETTY_FUNCTION__, 0, "Failed to create decoder.");
    }
}

void MJPEGDecoder::close() {
    kit::mjpegDecoderDestroy(_decoder);
    // Makes a second close() or the next frame see that no decoder is open. The size is kept for
    // init().
    _decoder = nullptr;
}

bool MJPEGDecoder::decodeVideo(const MediaFrame& frame, bool /*keepOnKeyFrame*/, uint8_t* planes[3],
                               uint8_t* /*destination*/, uint32_t /*destinationSize*/) {
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    if (width == 0 || height == 0 || !readable(frame, frame.dataSize())) {
        return false;
    }
    if (_decoder == nullptr) {
        init();
    }
    if (width != _width || height != _height) {
        close();
        // The new size must be stored before init(), which reads it for the attributes.
        _width = width;
        _height = height;
        init();
    }
    kit::MjpegPicture picture{};
    const int32_t code = kit::mjpegDecoderDecode(_decoder, frame.payload(), frame.dataSize(), 0, &picture, 0);
    if (code != kit::MjpegDecodeOk) {
        throw Hi3511MJPEGDecoderException(Source, 66, __PRETTY_FUNCTION__, code);
    }
    // The caller reads a picture of the frame's size.
    if (picture.width < static_cast<uint32_t>(width) || picture.height < static_cast<uint32_t>(height)) {
        // A larger picture is accepted, as the decoder is opened for rounded-up sides.
        return false;
    }
    planes[0] = const_cast<uint8_t*>(picture.y);
    planes[1] = const_cast<uint8_t*>(picture.u);
    planes[2] = const_cast<uint8_t*>(picture.v);
    return true;
}
