#pragma once

#include <cstdint>

#include "codec/IAudioEncoder.h"

struct g726_state_s;

// G.726 encoder (16, 24, 32 or 40 kbit/s) with left packing: the first code of a byte lies in its most
// significant bits. Bits that do not fill a byte wait in the coder for the next call.
class G726AudioEncoder : public IAudioEncoder {
public:
    explicit G726AudioEncoder(int32_t bitRate);
    G726AudioEncoder(const G726AudioEncoder&) = delete;
    G726AudioEncoder& operator=(const G726AudioEncoder&) = delete;
    ~G726AudioEncoder() override;

    void init() override {}
    void close() override {}
    // Codes inputBytes / 2 samples; answers the bytes written, -1 without a coder state.
    int32_t encodeAudio(const uint8_t* input, int32_t inputBytes, uint8_t* output,
                        int32_t outputCapacity) override;

private:
    g726_state_s* _state;
    int32_t _bitsPerCode;
};
