#pragma once

#include <cstdint>

#include "codec/IVideoDecoder.h"

class VemoH264Decoder;

// H.264 of the DM816x family (and of some HiSilicon models) through the shared H.264 decoder, straight
// into the caller's buffer.
class Dm816XVideoDecoder : public IVideoDecoder {
public:
    Dm816XVideoDecoder() = default;
    ~Dm816XVideoDecoder() override;
    Dm816XVideoDecoder(const Dm816XVideoDecoder&) = delete;
    Dm816XVideoDecoder& operator=(const Dm816XVideoDecoder&) = delete;

    void init() override;
    void close() override;
    // Reopens for a new size ("Video decoder open failed." when that fails); a frame the decoder does not
    // take whole closes the decoder, which opens again with the next frame.
    bool decodeVideo(const MediaFrame& frame, bool keepOnKeyFrame, uint8_t* planes[3], uint8_t* destination,
                     uint32_t destinationSize) override;
    bool sharesPictures() const override { return true; }
    bool decodeSharedPicture(const MediaFrame& frame, SharedPicture& picture) override;
    void setLoopFilterSkipped(bool skipped) override;
    bool verifyWatermark(const MediaFrame& frame, uint8_t* destination, uint32_t destinationSize) override;

private:
    void reset(int32_t width, int32_t height);
    // The decoder ready for the frame's size; false for an unreadable frame or no decoder.
    bool prepare(const MediaFrame& frame);
    // Closes the decoder after a frame it did not take whole.
    bool decoded(const MediaFrame& frame, int32_t consumed, int32_t length);

    VemoH264Decoder* _handle = nullptr;
    bool _loopFilterSkipped = false;
    int32_t _width = 0;
    int32_t _height = 0;
};
