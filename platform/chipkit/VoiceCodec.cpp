/*
 * Codes 16-bit voice samples into frames of 4-bit IMA ADPCM. HI_VOICE_EncReset must first prepare
 * the caller's state; HI_VOICE_EncodeFrame then loads it, writes the header and codes, and stores
 * it back, so the prediction runs on from frame to frame. Errors return before the output or the
 * state is changed.
 */
#include "platform/chipkit/VoiceCodec.h"

#include <algorithm>
#include <cstring>

namespace platform::chipkit {

namespace {
// The encoder state as it lies in the caller's 16 bytes.
struct EncoderState {
    int16_t mode;
    int16_t predicted;
    int16_t stepIndex;
    uint8_t reserved[10];
};
// The state is copied as raw bytes to and from the caller's memory, so the sizes must match
// exactly.
static_assert(sizeof(EncoderState) == VoiceEncoderStateSize);

constexpr int16_t StepSizes[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the low three bits of a code: small differences shrink the step, large ones widen it.
constexpr int8_t IndexAdjustments[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// One sample with the standard IMA algorithm, the prediction held within the 16-bit range.
uint8_t encodeSample(EncoderState& state, int16_t sample) {
    int32_t step = StepSizes[state.stepIndex];
    int32_t difference = sample - state.predicted;
    uint8_t code = 0;
    if (difference < 0) {
        code = 8;
        difference = -difference;
    }
    int32_t reconstructed = step >> 3;
    // Tries step, step / 2 and step / 4 in turn. From a fresh state, sample 10 meets step 7: bit 4
    // is set with 3 left, then step 3 sets bit 2 with 0 left. The code is 6, the prediction
    // becomes 10 and the step index 6.
    for (uint8_t bit = 4; bit != 0; bit >>= 1, step >>= 1) {
        if (difference >= step) {
            code |= bit;
            difference -= step;
            reconstructed += step;
        }
    }
    // The prediction is rebuilt from the code, not taken from the sample, so it matches what a
    // decoder gets from the codes alone.
    const int32_t predicted = state.predicted + ((code & 8) ? -reconstructed : reconstructed);
    state.predicted = static_cast<int16_t>(std::clamp(predicted, -32768, 32767));
    state.stepIndex = static_cast<int16_t>(std::clamp(state.stepIndex + IndexAdjustments[code & 7], 0, 88));
    return code;
}
} // namespace

int32_t HI_VOICE_EncReset(void* state, int16_t mode) {
    if (!state) {
        return VoiceErrorEncoderPointer;
    }
    if (mode != VoiceModeAdpcm) {
        return VoiceErrorEncoderType;
    }
    EncoderState fresh{};
    fresh.mode = mode;
    std::memcpy(state, &fresh, sizeof fresh);
    return 0;
}

int32_t HI_VOICE_EncodeFrame(void* state, const int16_t* input, int16_t* output, int16_t sampleCount) {
    if (!state) {
        return VoiceErrorEncoderPointer;
    }
    if (!input) {
        return VoiceErrorInputBuffer;
    }
    if (!output) {
        return VoiceErrorOutputBuffer;
    }
    EncoderState encoder;
    // Copying puts no alignment demand on the caller's memory.
    std::memcpy(&encoder, state, sizeof encoder);
    // The index comes from the caller's memory and must be in range before it is used on
    // StepSizes.
    if (encoder.mode != VoiceModeAdpcm || encoder.stepIndex < 0 || encoder.stepIndex > 88) {
        return VoiceErrorEncoderType;
    }
    if (sampleCount < 1 || sampleCount > VoiceMaxFrameSamples) {
        return VoiceErrorFrameLength;
    }
    // Two words for the state block and one for every four samples: 480 samples give 122 words,
    // 240 code bytes and a frame of 248 bytes. The largest count still fits the single length
    // byte.
    const int32_t words = sampleCount / 4 + 2;
    uint8_t* frame = reinterpret_cast<uint8_t*>(output);
    frame[0] = 0x00;
    frame[1] = 0x01;
    frame[2] = static_cast<uint8_t>(words);
    frame[3] = 0;
    // The block holds the state from before this frame's first sample, so it is written before
    // encodeSample changes it.
    frame[4] = static_cast<uint8_t>(encoder.predicted & 0xFF);
    frame[5] = static_cast<uint8_t>((encoder.predicted >> 8) & 0xFF);
    frame[6] = static_cast<uint8_t>(encoder.stepIndex);
    frame[7] = 0;
    uint8_t* codes = frame + 8;
    const int32_t codeBytes = (words - 2) * 2;
    for (int32_t i = 0; i < codeBytes; ++i) {
        // Each call moves the state on, so the earlier sample must be coded first.
        const uint8_t high = encodeSample(encoder, input[2 * i]);
        const uint8_t low = encodeSample(encoder, input[2 * i + 1]);
        codes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    std::memcpy(state, &encoder, sizeof encoder);
    return 0;
}

} // namespace platform::chipkit
