/*
 * Decodes H.264 units through the shared FFmpeg wrapper and repacks each picture into one buffer
 * owned by the decoder. The buffer is sized once, for the largest picture allowed at creation, so
 * h264DecoderDecode checks size and format before it copies. The pointers in H264Picture lead into
 * that buffer, and h264DecoderDestroy frees it.
 */
#include "platform/chipkit/H264DecoderKit.h"

#include <memory>
#include <new>
#include <vector>

#include "platform/chipkit/FfmpegPictureDecoder.h"
#include "platform/chipkit/PlaneCopy.h"

namespace platform::chipkit {

struct H264KitDecoder {
    H264KitDecoder(uint32_t maxWidth, uint32_t maxHeight)
        : decoder(AV_CODEC_ID_H264), maxWidth(maxWidth), maxHeight(maxHeight),
          planes(static_cast<size_t>(maxWidth) * maxHeight * 3 / 2) {}

    FfmpegPictureDecoder decoder;
    uint32_t maxWidth;
    uint32_t maxHeight;
    // Luma followed by both chroma planes: a maximum of 1920 x 1088 takes 2088960 x 3 / 2 =
    // 3133440 bytes.
    std::vector<uint8_t> planes;
};

namespace {
// 4096 x 2304 pictures at most.
constexpr uint32_t MaxWidthInMacroblocks = 256;
constexpr uint32_t MaxHeightInMacroblocks = 144;

// Both formats have the same plane layout and differ only in sample range, which the copy leaves
// as it is.
bool isPlanar420(int format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}
} // namespace

H264KitDecoder* h264DecoderCreate(const H264DecoderAttributes* attributes) {
    if (attributes == nullptr || attributes->pictureFormat != 0 || attributes->widthInMacroblocks == 0 ||
        attributes->heightInMacroblocks == 0 || attributes->widthInMacroblocks > MaxWidthInMacroblocks ||
        attributes->heightInMacroblocks > MaxHeightInMacroblocks) {
        return nullptr;
    }
    // A macroblock is 16 x 16 pixels, so 120 x 68 macroblocks allow pictures of 1920 x 1088. The
    // unique_ptr deletes the object again when its FFmpeg context did not open.
    std::unique_ptr<H264KitDecoder> decoder(new (std::nothrow) H264KitDecoder(
        attributes->widthInMacroblocks * 16, attributes->heightInMacroblocks * 16));
    if (!decoder || !decoder->decoder.valid()) {
        return nullptr;
    }
    return decoder.release();
}

int32_t h264DecoderDecode(H264KitDecoder* decoder, const uint8_t* data, uint32_t length,
                          uint64_t presentationTime, H264Picture* picture) {
    if (decoder == nullptr || picture == nullptr) {
        return H264NullPointer;
    }
    // Null covers empty input, units without a picture and decoding errors alike; the caller sees
    // H264NoPicture for each of them.
    const AVFrame* frame = decoder->decoder.decode(data, length, static_cast<int64_t>(presentationTime));
    if (frame == nullptr) {
        return H264NoPicture;
    }
    const uint32_t width = static_cast<uint32_t>(frame->width);
    const uint32_t height = static_cast<uint32_t>(frame->height);
    if (!isPlanar420(frame->format) || width == 0 || height == 0 || width > decoder->maxWidth ||
        height > decoder->maxHeight) {
        return H264PictureRefused;
    }
    // Tightly packed planes: luma, then the two chroma planes of (width / 2) x (height / 2).
    const int32_t chromaWidth = static_cast<int32_t>(width / 2);
    const int32_t chromaHeight = static_cast<int32_t>(height / 2);
    // Offsets follow the picture's own size, not the maximum: at 640 x 480, u starts at 307200 and
    // v at 384000.
    uint8_t* y = decoder->planes.data();
    uint8_t* u = y + static_cast<size_t>(width) * height;
    uint8_t* v = u + static_cast<size_t>(chromaWidth) * chromaHeight;
    copyPlane(y, static_cast<int32_t>(width), frame->data[0], frame->linesize[0], static_cast<int32_t>(width),
              static_cast<int32_t>(height));
    copyPlane(u, chromaWidth, frame->data[1], frame->linesize[1], chromaWidth, chromaHeight);
    copyPlane(v, chromaWidth, frame->data[2], frame->linesize[2], chromaWidth, chromaHeight);
    *picture =
        H264Picture{y, u, v, width, height, width, static_cast<uint32_t>(chromaWidth), presentationTime, 0};
    return H264DecodeOk;
}

void h264DecoderDestroy(H264KitDecoder* decoder) {
    delete decoder;
}

} // namespace platform::chipkit
