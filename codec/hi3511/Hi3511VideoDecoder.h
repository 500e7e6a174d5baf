#pragma once

#include <cstdint>
#include <memory>

#include "basekit/thread/Mutex.h"
#include "codec/H264KitVideoDecoder.h"
#include "codec/PictureBuffers.h"

// H.264 of the HiSilicon 3510, 3515 and 3520 recorders through the chip kit's H.264 decoder, opened for
// pictures up to 720 x 576. A frame's payload begins with its slice-size list; the coded data after it is
// fed to the kit one picture at a time. Fields of 360 pixels or wider are woven into the decoder's own
// buffers; narrower ones show the second field alone.
class Hi3511VideoDecoder : public H264KitVideoDecoder {
public:
    // Entries the slice-size list may hold.
    static constexpr uint32_t MaxSlices = 256;
    // Narrower fields are not woven.
    static constexpr int32_t WeaveWidth = 360;

    Hi3511VideoDecoder();

    // Hi3511VideoDecoderException when no decoder is made.
    void init() override;
    // Hi3511VideoDecoderException with the kit's code when a unit fails to decode.
    bool decodeVideo(const MediaFrame& frame, bool keepOnKeyFrame, uint8_t* planes[3], uint8_t* destination,
                     uint32_t destinationSize) override;

private:
    static Mutex& familyMutex();
    // Weaves one field into the own buffers; false when it does not fit them.
    bool weave(const platform::chipkit::H264Picture& field);
    std::unique_ptr<PictureBuffers> _buffers;
};
