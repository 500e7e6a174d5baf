#pragma once

#include <cstdint>

#include "codec/IAudioEncoder.h"
#include "codec/ImaAdpcm.h"

// IMA ADPCM frames that begin with the state block: predicted sample (i16 little-endian) and step index
// (u16 little-endian) at the start of the frame, then the codes. The state runs on from call to call and
// starts at 0, 0.
class ADPCMAudioEncoder : public IAudioEncoder {
public:
    static constexpr int32_t StateBlockSize = 4;

    // Keeps the running state.
    void init() override {}
    void close() override {}
    // Codes inputBytes / 4 pairs of samples (a last odd sample is dropped); answers 4 + inputBytes / 4.
    int32_t encodeAudio(const uint8_t* input, int32_t inputBytes, uint8_t* output,
                        int32_t outputCapacity) override;

private:
    ImaAdpcm _coder;
};
