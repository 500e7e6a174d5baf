#pragma once

#include <cstdint>
#include <vector>

// FFmpeg's own audio coders at 8000 Hz mono, as an outside reference for ours.
namespace avaudio {

// Decodes one packet with the named decoder; bitsPerCode is the coded sample size (0 when the decoder
// needs none).
std::vector<int16_t> decode(const char* decoderName, int32_t bitsPerCode, const std::vector<uint8_t>& packet);

// Encodes whole frames (of the encoder's frame size, else 1024 samples) with the named encoder at the bit
// rate.
std::vector<uint8_t> encode(const char* encoderName, int32_t bitRate, const std::vector<int16_t>& samples);

} // namespace avaudio
