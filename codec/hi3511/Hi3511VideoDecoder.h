#pragma once

#include <cstdint>
#include <memory>

#include "basekit/thread/Mutex.h"
#include "codec/IVideoDecoder.h"
#include "codec/PictureBuffers.h"

namespace platform::chipkit {
struct H264KitDecoder;
struct H264Picture;
} // namespace platform::chipkit

// H.264 of the HiSilicon 3510, 3515 and 3520 recorders through the chip kit's H.264 decoder, opened for
// pictures up to 720 x 576. A frame's payload begins with its slice-size list; the coded data after it is
// fed to the kit one picture at a time. Fields of 360 pixels or wider are woven into the decoder's own
// buffers; narrower ones show the second field alone.
class Hi3511VideoDecoder : public IVideoDecoder {
public:
    // Entries the slice-size list may hold.
    static constexpr uint32_t MaxSlices = 256;
    // Narrower fields are not woven.
    static constexpr int32_t WeaveWidth = 360;

    Hi3511VideoDecoder() = default;
    ~Hi3511VideoDecoder() override;
    Hi3511VideoDecoder(const Hi3511VideoDecoder&) = delete;
    Hi3511VideoDecoder& operator=(const Hi3511VideoDecoder&) = delete;

    // Hi3511VideoDecoderException when no decoder is made.
    void init() override;
    void close() override;
    // Hi3511VideoDecoderException with the kit's code when a unit fails to decode.
    bool decodeVideo(const MediaFrame& frame, bool keepOnKeyFrame, uint8_t* planes[3], uint8_t* destination,
                     uint32_t destinationSize) override;

private:
    static Mutex& familyMutex();
    void reset(int32_t width, int32_t height);
    // Weaves one field into the own buffers; false when it does not fit them.
    bool weave(const platform::chipkit::H264Picture& field);

    platform::chipkit::H264KitDecoder* _decoder = nullptr;
    int32_t _width = 0;
    int32_t _height = 0;
    std::unique_ptr<PictureBuffers> _buffers;
};
