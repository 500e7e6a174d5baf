#pragma once

#include <cstdint>

#include "codec/IAudioDecoder.h"

// Decodes Hr320 audio frames, each from the state in its own 16-byte header; the header's length field is
// not used, the data length decides.
class Hr320AudioDecoder : public IAudioDecoder {
public:
    static constexpr int32_t HeaderSize = 16;

    void init() override {}
    void close() override {}
    // Two samples per code byte after the header; false for a block shorter than the header or with a
    // step index outside 0 ... 88.
    bool decodeAudio(const uint8_t* data, int32_t dataBytes, uint8_t* output, int32_t& outputBytes) override;
    bool decodeAudio(const MediaFrame& frame, uint8_t* output, int32_t& outputBytes) override;
};
