#pragma once

#include <cstdint>

#include "codec/IAudioDecoder.h"

// Decodes the frames of ADPCMAudioEncoder, each from the state in its own state block. With a header
// length of 4 the frames carry the HiSilicon voice frame header in front, which is skipped.
class ADPCMAudioDecoder : public IAudioDecoder {
public:
    explicit ADPCMAudioDecoder(int32_t headerLength) : _headerLength(headerLength) {}

    void init() override {}
    void close() override {}
    // Two samples per code byte; false for a block shorter than header and state block or with a step
    // index outside 0 ... 88.
    bool decodeAudio(const uint8_t* data, int32_t dataBytes, uint8_t* output, int32_t& outputBytes) override;
    // The frame's whole payload.
    bool decodeAudio(const MediaFrame& frame, uint8_t* output, int32_t& outputBytes) override;

private:
    int32_t _headerLength;
};
