#pragma once

#include <cstdint>

namespace platform::chipkit {

// The chip kit's voice codec. An encoder keeps its state in 16 bytes of the caller's memory, reset once
// for a coding mode. Each frame it writes begins with the voice frame header: the type word 0x0100
// (u16 little-endian), the payload length in 16-bit words and a zero byte.
constexpr int32_t VoiceEncoderStateSize = 16;
constexpr int16_t VoiceModeAdpcm = 3;
constexpr int32_t VoiceFrameHeaderSize = 4;
constexpr int16_t VoiceMaxFrameSamples = 481;

// Result codes; 0 is success.
constexpr int32_t VoiceErrorEncoderType = static_cast<int32_t>(0xA1220001u);
constexpr int32_t VoiceErrorFrameLength = static_cast<int32_t>(0xA1220002u);
constexpr int32_t VoiceErrorEncoderPointer = static_cast<int32_t>(0xA1220101u);
constexpr int32_t VoiceErrorInputBuffer = static_cast<int32_t>(0xA1220102u);
constexpr int32_t VoiceErrorOutputBuffer = static_cast<int32_t>(0xA1220103u);

// Prepares the state for a mode; only the ADPCM mode is offered.
int32_t HI_VOICE_EncReset(void* state, int16_t mode);

// Codes 1 ... 481 samples into one frame at output: the header, the ADPCM state block (predicted sample
// i16 and step index u16, little-endian, at the start of the frame) and the 4-bit codes two to a byte,
// the earlier sample in the high nibble. The header's length is sampleCount / 4 + 2 words; samples past
// it are not coded. The output must hold 4 + 2 x that length bytes.
int32_t HI_VOICE_EncodeFrame(void* state, const int16_t* input, int16_t* output, int16_t sampleCount);

} // namespace platform::chipkit
