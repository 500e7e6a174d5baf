#pragma once

#include <cstdint>

#include "codec/IAudioDecoder.h"

struct g726_state_s;

// G.726 decoder with right packing: the first code of a byte lies in its least significant bits. Bits
// left over at the end of a block wait for the next. With a header length of 4 the frame form skips the
// HiSilicon voice frame header.
class G726AudioDecoder : public IAudioDecoder {
public:
    G726AudioDecoder(int32_t bitRate, int32_t headerLength);
    G726AudioDecoder(const G726AudioDecoder&) = delete;
    G726AudioDecoder& operator=(const G726AudioDecoder&) = delete;
    ~G726AudioDecoder() override;

    void init() override {}
    void close() override {}
    // False without a coder state.
    bool decodeAudio(const uint8_t* data, int32_t dataBytes, uint8_t* output, int32_t& outputBytes) override;
    bool decodeAudio(const MediaFrame& frame, uint8_t* output, int32_t& outputBytes) override;

private:
    g726_state_s* _state;
    int32_t _bitsPerCode;
    int32_t _headerLength;
};
