#pragma once

#include <cstdint>

class Buffer;

// Base64 with the standard alphabet, "=" padding and no line breaks.

// 4 x (n / 3), plus 4 when n is not a multiple of 3.
int32_t base64EncodedLength(int32_t n);
// Encodes n bytes into out. Returns -1 and writes nothing when outSize is less than the encoded length;
// adds a terminating zero only when there is room for it. Returns the encoded length.
int32_t base64Encode(const void* bytes, int32_t n, char* out, int32_t outSize);
// Writes the encoded characters at the buffer's position, without a terminator.
void base64EncodeTo(const void* bytes, int32_t n, Buffer& buffer);
// Decodes the n / 4 whole groups of text into out. Returns -1 and writes nothing when outSize is less than
// the decoded length; else returns the number of bytes written. Adds no terminator.
int32_t base64Decode(const char* text, int32_t n, void* out, int32_t outSize);
// Decodes the n / 4 whole groups of text at the buffer's position.
void base64DecodeTo(const char* text, int32_t n, Buffer& buffer);
// The value of an alphabet character; 0 for any other character.
int32_t base64Value(char character);
