#pragma once

#include <cstdint>

#include "codec/IAudioEncoder.h"
#include "platform/chipkit/VoiceCodec.h"

// ADPCM voice frames of the HiSilicon family, coded by the chip kit's voice encoder: the voice frame
// header, the ADPCM state block and the codes.
class Hi3511AudioEncoder : public IAudioEncoder {
public:
    // Clears the kit state and resets it for ADPCM; Hi3511AudioEncoderException when the kit refuses.
    void init() override;
    void close() override {}
    // One frame of inputBytes / 2 samples (the kit takes 1 ... 481); answers 4 + 2 x the header's length
    // byte. Hi3511AudioEncoderException when the kit refuses, with nothing written.
    int32_t encodeAudio(const uint8_t* input, int32_t inputBytes, uint8_t* output,
                        int32_t outputCapacity) override;

private:
    alignas(8) uint8_t _state[platform::chipkit::VoiceEncoderStateSize] = {};
};
