/*
 * Codes one voice frame per call with the kit's encoder, whose state is held in this object and
 * passed to each call. init() must reset that state before the first frame. Samples and coded
 * frame go through local 16-bit arrays, so the caller's byte buffers need no alignment.
 */
#include "codec/hi3511/Hi3511AudioEncoder.h"

#include <algorithm>
#include <cstring>

#include "codec/hi3511/Hi3511AudioEncoderException.h"

using namespace platform::chipkit;

namespace {
constexpr const char* SourceName = "codec\\hi3511\\Hi3511AudioEncoder";
// The header and the payload of the longest frame: 481 / 4 + 2 words.
constexpr int32_t MaxFrameBytes = VoiceFrameHeaderSize + 2 * (VoiceMaxFrameSamples / 4 + 2);
} // namespace

void Hi3511AudioEncoder::init() {
    std::memset(_state, 0, sizeof _state);
    const int32_t result = HI_VOICE_EncReset(_state, VoiceModeAdpcm);
    if (result != 0) {
        throw Hi3511AudioEncoderException("Hi3511AudioEncoderException", SourceName, 18, __PRETTY_FUNCTION__,
                                          result);
    }
}

int32_t Hi3511AudioEncoder::encodeAudio(const uint8_t* input, int32_t inputBytes, uint8_t* output,
                                        int32_t outputCapacity) {
    // The kit refuses counts outside 1 ... 481 before it reads any sample.
    const int32_t sampleCount = std::clamp(inputBytes / 2, 0, 0x7FFF);
    int16_t samples[VoiceMaxFrameSamples];
    if (input) {
        // Copies no more than the array holds, while the kit still gets the full count: of 600
        // samples 481 are copied, and the kit refuses the 600.
        std::memcpy(samples, input, 2 * std::min<int32_t>(sampleCount, VoiceMaxFrameSamples));
    }
    int16_t frame[MaxFrameBytes / 2];
    const int32_t result = HI_VOICE_EncodeFrame(_state, input ? samples : nullptr, output ? frame : nullptr,
                                                static_cast<int16_t>(sampleCount));
    if (result != 0) {
        throw Hi3511AudioEncoderException("Hi3511AudioEncoderException", SourceName, 33, __PRETTY_FUNCTION__,
                                          result);
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(frame);
    // The header's length byte counts 16-bit words: 82 gives 4 + 164 = 168 bytes.
    const int32_t frameBytes = VoiceFrameHeaderSize + 2 * bytes[2];
    // A frame that does not fit answers 0 with nothing written, although the kit has already coded
    // it.
    if (frameBytes > outputCapacity) {
        return 0;
    }
    std::memcpy(output, bytes, frameBytes);
    return frameBytes;
}
