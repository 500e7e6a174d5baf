#pragma once

#include <cstdint>

// The IMA/DVI ADPCM coder: a predicted sample, held within -32767 ... 32767, and a step index 0 ... 88.
// Codes go two to a byte, the earlier sample in the high nibble.
class ImaAdpcm {
public:
    static constexpr int32_t MaxStepIndex = 88;

    ImaAdpcm() = default;
    ImaAdpcm(int32_t predicted, int32_t stepIndex) : _predicted(predicted), _stepIndex(stepIndex) {}

    int16_t predicted() const { return static_cast<int16_t>(_predicted); }
    int32_t stepIndex() const { return _stepIndex; }
    static bool isValidStepIndex(int32_t index) { return index >= 0 && index <= MaxStepIndex; }

    uint8_t encode(int16_t sample);
    int16_t decode(uint8_t code);
    // Codes pairs of little-endian samples from pcm into pairs bytes of codes.
    void encodePairs(const uint8_t* pcm, int32_t pairs, uint8_t* codes);
    // Expands bytes codes into 2 x bytes little-endian samples.
    void decodeBytes(const uint8_t* codes, int32_t bytes, uint8_t* pcm);

private:
    void update(uint8_t code, int32_t difference);

    int32_t _predicted = 0;
    int32_t _stepIndex = 0;
};
