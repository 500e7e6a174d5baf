#pragma once

#include <cstdint>

namespace platform::chipkit {

// The chip kit's MJPEG decoder: one JPEG picture per call, handed out as tightly packed planes, 4:2:0
// (4:2:2 when the picture is coded so); a grey picture gets neutral 4:2:0 chroma.

// Results of mjpegDecoderDecode.
constexpr int32_t MjpegDecodeOk = 0;
// The stream is broken or the picture does not fit the decoder: no picture.
constexpr int32_t MjpegStreamError = -1;
// A null decoder, data or picture record, or no data.
constexpr int32_t MjpegBadParameter = -2;

struct MjpegDecoderAttributes {
    uint32_t width; // multiples of 16
    uint32_t height;
    uint32_t reserved;
};

struct MjpegPicture {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
    uint32_t width;
    uint32_t height;
    uint32_t lumaStride;
    uint32_t chromaStride;
    // Rows of each chroma plane: height / 2, or height for 4:2:2.
    uint32_t chromaHeight;
};

struct MjpegKitDecoder;

// A decoder for pictures up to the attributes' size; null when the size is invalid or memory runs out.
MjpegKitDecoder* mjpegDecoderCreate(const MjpegDecoderAttributes* attributes);
// Decodes one picture; the planes belong to the decoder and stay valid until its next decode.
int32_t mjpegDecoderDecode(MjpegKitDecoder* decoder, const uint8_t* data, uint32_t length,
                           uint64_t presentationTime, MjpegPicture* picture, uint32_t flags);
void mjpegDecoderDestroy(MjpegKitDecoder* decoder);

} // namespace platform::chipkit
