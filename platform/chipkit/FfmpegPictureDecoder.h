#pragma once

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform::chipkit {

// One FFmpeg decoding context of the kits: a unit in, at most one picture out, in decoding order.
class FfmpegPictureDecoder {
public:
    // Opens a decoder for the codec; valid() tells whether it opened.
    explicit FfmpegPictureDecoder(AVCodecID codec);
    ~FfmpegPictureDecoder();
    FfmpegPictureDecoder(const FfmpegPictureDecoder&) = delete;
    FfmpegPictureDecoder& operator=(const FfmpegPictureDecoder&) = delete;

    bool valid() const { return _context != nullptr && _packet != nullptr && _picture != nullptr; }
    // Decodes one unit; the picture it gave, valid until the next call, or null when it gave none.
    const AVFrame* decode(const uint8_t* data, uint32_t length, int64_t presentationTime);

private:
    AVCodecContext* _context = nullptr;
    AVPacket* _packet = nullptr;
    AVFrame* _picture = nullptr;
};

} // namespace platform::chipkit
