#pragma once

#include <cstdint>

#include "codec/IAudioEncoder.h"
#include "codec/ImaAdpcm.h"

// IMA ADPCM in the Hr320 framing: a 16-byte header with the state at the start of the frame, then the
// codes. The state runs on from call to call until init.
class Hr320AudioEncoder : public IAudioEncoder {
public:
    static constexpr int32_t HeaderSize = 16;

    // Predicted sample and step index to 0.
    void init() override { _coder = ImaAdpcm(); }
    void close() override {}
    // Codes inputBytes / 4 pairs of samples; answers 16 + inputBytes / 4.
    int32_t encodeAudio(const uint8_t* input, int32_t inputBytes, uint8_t* output,
                        int32_t outputCapacity) override;

private:
    ImaAdpcm _coder;
};
