#pragma once

#include <cstdint>

// G.711 codec identifiers: family 1 in the high 16 bits, the law in the low 16 bits.
constexpr uint32_t G711Alaw = 0x00010001;
constexpr uint32_t G711Ulaw = 0x00010002;

uint8_t linearToAlaw(int16_t sample);
int16_t alawToLinear(uint8_t code);
uint8_t linearToUlaw(int16_t sample);
int16_t ulawToLinear(uint8_t code);

// Codes inputBytes / 2 little-endian samples, one byte each, and answers (inputBytes + 1) / 2; an odd
// trailing byte gets the code of silence. Any other identifier: 0, nothing written.
int32_t encodeG711(uint32_t codecId, const uint8_t* samples, int32_t inputBytes, uint8_t* output);
// Expands inputBytes codes into little-endian samples and answers 2 x inputBytes; any other identifier: 0,
// nothing written.
int32_t decodeG711(uint32_t codecId, const uint8_t* codes, int32_t inputBytes, uint8_t* output);
