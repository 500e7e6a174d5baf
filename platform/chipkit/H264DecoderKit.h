#pragma once

#include <cstdint>

namespace platform::chipkit {

// The chip kit's H.264 decoder: one call per decoder unit (parameter sets, supplemental data, or the
// slices of one picture), pictures handed out in planar 4:2:0 with their own strides.

// Results of h264DecoderDecode.
constexpr int32_t H264DecodeOk = 0;
// The unit gave no picture.
constexpr int32_t H264NoPicture = -2;
// The decoder or the picture record is null.
constexpr int32_t H264NullPointer = -3;
// The picture is larger than the decoder was created for, or not 4:2:0.
constexpr int32_t H264PictureRefused = -4;

// A user-data record of the create attributes (a list).
struct H264UserData {
    uint32_t type;
    uint32_t size;
    const uint8_t* data;
    const H264UserData* next;
};

struct H264DecoderAttributes {
    uint32_t pictureFormat;   // 0: planar 4:2:0
    uint32_t streamInputType; // 0: byte stream
    uint32_t widthInMacroblocks;
    uint32_t heightInMacroblocks;
    uint32_t referenceBuffers;
    uint32_t workMode;
    const H264UserData* userData;
    uint32_t reserved;
};

// A decoded picture; the planes belong to the decoder and stay valid until its next decode.
struct H264Picture {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
    uint32_t width;
    uint32_t height;
    uint32_t lumaStride;
    uint32_t chromaStride;
    uint64_t presentationTime;
    // 0 a whole frame, 1 the first field, 2 the second field.
    uint32_t fieldFlag;
};

struct H264KitDecoder;

// A decoder for pictures up to the attributes' size; null when the attributes are invalid or memory runs out.
H264KitDecoder* h264DecoderCreate(const H264DecoderAttributes* attributes);
// Decodes one unit. H264DecodeOk with the picture filled, or one of the codes above.
int32_t h264DecoderDecode(H264KitDecoder* decoder, const uint8_t* data, uint32_t length,
                          uint64_t presentationTime, H264Picture* picture);
void h264DecoderDestroy(H264KitDecoder* decoder);

} // namespace platform::chipkit
