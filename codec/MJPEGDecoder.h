#pragma once

#include <cstdint>

#include "codec/IVideoDecoder.h"

namespace platform::chipkit {
struct MjpegKitDecoder;
}

// Motion JPEG through the chip kit's MJPEG decoder, opened for the frame size rounded up to multiples of
// 16 and reopened when the size changes; the planes are the kit's own.
class MJPEGDecoder : public IVideoDecoder {
public:
    MJPEGDecoder() = default;
    ~MJPEGDecoder() override;
    MJPEGDecoder(const MJPEGDecoder&) = delete;
    MJPEGDecoder& operator=(const MJPEGDecoder&) = delete;

    // Hi3511MJPEGDecoderException when no decoder is made.
    void init() override;
    void close() override;
    // Hi3511MJPEGDecoderException with the kit's code when a picture fails to decode.
    bool decodeVideo(const MediaFrame& frame, bool keepOnKeyFrame, uint8_t* planes[3], uint8_t* destination,
                     uint32_t destinationSize) override;

private:
    platform::chipkit::MjpegKitDecoder* _decoder = nullptr;
    int32_t _width = 352;
    int32_t _height = 240;
};
