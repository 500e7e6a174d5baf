/*
 * Decodes JPEG pictures through the shared FFmpeg wrapper and hands them out as packed planes in
 * one buffer owned by the decoder. The pixel format of each picture decides how many chroma rows
 * are copied, and a grey picture gets chroma filled in here. The buffer is sized once at creation,
 * so size and format are checked before anything is written to it.
 */
#include "platform/chipkit/MjpegDecoderKit.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/chipkit/FfmpegPictureDecoder.h"
#include "platform/chipkit/PlaneCopy.h"

namespace platform::chipkit {

// The planes take width x height x 2 bytes, since 4:2:2 has two chroma planes of half width and
// full height. For 640 x 480 that is 307200 + 2 x 153600 = 614400 bytes.
struct MjpegKitDecoder {
    MjpegKitDecoder(uint32_t maxWidth, uint32_t maxHeight)
        : decoder(AV_CODEC_ID_MJPEG), maxWidth(maxWidth), maxHeight(maxHeight),
          planes(static_cast<size_t>(maxWidth) * maxHeight * 2) {}

    FfmpegPictureDecoder decoder;
    uint32_t maxWidth;
    uint32_t maxHeight;
    // Room for 4:2:2.
    std::vector<uint8_t> planes;
};

namespace {
constexpr uint32_t MaxSide = 8192;
// The middle of the 8-bit range, where a chroma sample adds no colour.
constexpr uint8_t NeutralChroma = 128;

// Rows of each chroma plane for the picture's format, 0 for a format the kit does not hand out.
int32_t chromaRows(int format, int32_t height) {
    // 4:2:2 halves chroma only across, so its planes keep all rows. Grey counts as 4:2:0 because
    // its chroma is filled in rather than copied.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_GRAY8:
        return height / 2;
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUV422P:
        return height;
    default:
        return 0;
    }
}
} // namespace

MjpegKitDecoder* mjpegDecoderCreate(const MjpegDecoderAttributes* attributes) {
    // The size given is an upper limit, and decoded pictures may be smaller. A height of 488 is
    // refused, as it leaves 8 over a multiple of 16.
    if (attributes == nullptr || attributes->width == 0 || attributes->height == 0 ||
        attributes->width % 16 != 0 || attributes->height % 16 != 0 || attributes->width > MaxSide ||
        attributes->height > MaxSide) {
        return nullptr;
    }
    std::unique_ptr<MjpegKitDecoder> decoder(new (std::nothrow)
                                                 MjpegKitDecoder(attributes->width, attributes->height));
    if (!decoder || !decoder->decoder.valid()) {
        return nullptr;
    }
    return decoder.release();
}

int32_t mjpegDecoderDecode(MjpegKitDecoder* decoder, const uint8_t* data, uint32_t length,
                           uint64_t presentationTime, MjpegPicture* picture, uint32_t /*flags*/) {
    if (decoder == nullptr || data == nullptr || length == 0 || picture == nullptr) {
        return MjpegBadParameter;
    }
    const AVFrame* frame = decoder->decoder.decode(data, length, static_cast<int64_t>(presentationTime));
    if (frame == nullptr) {
        return MjpegStreamError;
    }
    const int32_t width = frame->width;
    const int32_t height = frame->height;
    const int32_t rows = chromaRows(frame->format, height);
    // rows is 0 for a format chromaRows does not list, and also for a 4:2:0 or grey picture of a
    // single row.
    if (width <= 0 || height <= 0 || rows == 0 || static_cast<uint32_t>(width) > decoder->maxWidth ||
        static_cast<uint32_t>(height) > decoder->maxHeight) {
        return MjpegStreamError;
    }
    const int32_t chromaWidth = width / 2;
    // A 640 x 480 picture in 4:2:2 has u at 307200 and v at 460800; in 4:2:0, v moves up to
    // 384000.
    uint8_t* y = decoder->planes.data();
    uint8_t* u = y + static_cast<size_t>(width) * height;
    uint8_t* v = u + static_cast<size_t>(chromaWidth) * rows;
    copyPlane(y, width, frame->data[0], frame->linesize[0], width, height);
    if (frame->format == AV_PIX_FMT_GRAY8) {
        // u and v lie back to back, so one fill of twice the plane size covers both. A grey frame
        // has no chroma planes to copy from.
        std::memset(u, NeutralChroma, static_cast<size_t>(chromaWidth) * rows * 2);
    } else {
        copyPlane(u, chromaWidth, frame->data[1], frame->linesize[1], chromaWidth, rows);
        copyPlane(v, chromaWidth, frame->data[2], frame->linesize[2], chromaWidth, rows);
    }
    *picture = MjpegPicture{y,
                            u,
                            v,
                            static_cast<uint32_t>(width),
                            static_cast<uint32_t>(height),
                            static_cast<uint32_t>(width),
                            static_cast<uint32_t>(chromaWidth),
                            static_cast<uint32_t>(rows)};
    return MjpegDecodeOk;
}

void mjpegDecoderDestroy(MjpegKitDecoder* decoder) {
    delete decoder;
}

} // namespace platform::chipkit
