/*
 * Codes each 16-bit sample as a sign bit and three magnitude bits, relative to a predicted sample.
 * encode() and decode() both end in update(), which moves the prediction and the step index in the
 * same way, so the two sides stay in step as long as they start from equal state and handle the
 * codes in the same order.
 */
#include "codec/ImaAdpcm.h"

#include <algorithm>

#include "basekit/ByteOrder.h"

namespace {
constexpr int32_t LittleEndian = 2;
constexpr int32_t PredictedLimit = 32767;

// Indexed by _stepIndex without a check, so an index given to the constructor must lie in 0 ...
// 88.
constexpr int16_t StepSizes[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Small magnitudes (0 to 3) shrink the step by one place, large ones widen it by up to 8. The sign
// bit has no influence, hence the repeated half.
constexpr int8_t IndexAdjustments[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
} // namespace

void ImaAdpcm::update(uint8_t code, int32_t difference) {
    // The sum is made in 32 bits and clamped afterwards, so it can't wrap at the 16-bit limits.
    _predicted += (code & 8) ? -difference : difference;
    _predicted = std::clamp(_predicted, -PredictedLimit, PredictedLimit);
    _stepIndex = std::clamp(_stepIndex + IndexAdjustments[code & 0xF], 0, MaxStepIndex);
}

uint8_t ImaAdpcm::encode(int16_t sample) {
    int32_t step = StepSizes[_stepIndex];
    int32_t difference = sample - _predicted;
    uint8_t code = 0;
    if (difference < 0) {
        code = 8;
        difference = -difference;
    }
    // Builds the same difference that decode() will compute, including the eighth of a step. From
    // the starting state, sample 10 meets step 7: 10 >= 7 sets 4, the remaining 3 >= 3 sets 2, and
    // 0 >= 1 fails. The code is 6, the prediction 10 and the index 6.
    int32_t reconstructed = step >> 3;
    if (difference >= step) {
        code |= 4;
        difference -= step;
        reconstructed += step;
    }
    step >>= 1;
    if (difference >= step) {
        code |= 2;
        difference -= step;
        reconstructed += step;
    }
    step >>= 1;
    if (difference >= step) {
        code |= 1;
        reconstructed += step;
    }
    update(code, reconstructed);
    return code;
}

int16_t ImaAdpcm::decode(uint8_t code) {
    const int32_t step = StepSizes[_stepIndex];
    int32_t difference = step >> 3;
    if (code & 4) {
        difference += step;
    }
    if (code & 2) {
        difference += step >> 1;
    }
    if (code & 1) {
        difference += step >> 2;
    }
    update(code, difference);
    return static_cast<int16_t>(_predicted);
}

void ImaAdpcm::encodePairs(const uint8_t* pcm, int32_t pairs, uint8_t* codes) {
    for (int32_t i = 0; i < pairs; ++i) {
        // The earlier sample must be coded first, since the second depends on the state it leaves.
        const uint8_t high = encode(byteorder::load<int16_t>(pcm + 4 * i, LittleEndian));
        const uint8_t low = encode(byteorder::load<int16_t>(pcm + 4 * i + 2, LittleEndian));
        codes[i] = static_cast<uint8_t>(high << 4 | low);
    }
}

void ImaAdpcm::decodeBytes(const uint8_t* codes, int32_t bytes, uint8_t* pcm) {
    for (int32_t i = 0; i < bytes; ++i) {
        byteorder::store<int16_t>(pcm + 4 * i, decode(codes[i] >> 4), LittleEndian);
        byteorder::store<int16_t>(pcm + 4 * i + 2, decode(codes[i] & 0xF), LittleEndian);
    }
}
