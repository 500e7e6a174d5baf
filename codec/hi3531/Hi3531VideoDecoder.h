#pragma once

#include <cstdint>

#include "basekit/thread/Mutex.h"
#include "codec/H264KitVideoDecoder.h"

// H.264 of the Ambarella A5s recorders through the chip kit's H.264 decoder, opened for pictures up to
// 1920 x 1088; each frame is decoded whole in one call and the planes are the kit's own.
class Hi3531VideoDecoder : public H264KitVideoDecoder {
public:
    static constexpr int32_t MaxWidth = 1920;
    static constexpr int32_t MaxHeight = 1088;

    Hi3531VideoDecoder();

    // Hi3531VideoDecoderException when no decoder is made.
    void init() override;
    // Hi3531VideoDecoderException with the kit's code when the frame gives no picture.
    bool decodeVideo(const MediaFrame& frame, bool keepOnKeyFrame, uint8_t* planes[3], uint8_t* destination,
                     uint32_t destinationSize) override;

private:
    static Mutex& familyMutex();
};
