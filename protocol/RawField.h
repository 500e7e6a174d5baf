#pragma once

#include <cstdint>

class ByteBuffer;

// Fixed-width fields of the records: n bytes copied as they stand, kept in an n + 1 byte field whose last
// byte is always zero.
namespace rawfield {
// Reads n bytes into field[0..n) and terminates it at field[n].
void read(ByteBuffer& buffer, char* field, int32_t n);
// Writes the n bytes of the field.
void write(ByteBuffer& buffer, const char* field, int32_t n);
// Writes exactly n bytes: the field's characters up to its first zero, then zero bytes.
void writeText(ByteBuffer& buffer, const char* field, int32_t n);
// Zero-fills the n + 1 byte field, then copies at most n characters of the text.
void set(char* field, int32_t n, const char* text);
// Moves n bytes on; throws BufferException, moving nothing, when fewer than n remain.
void skip(ByteBuffer& buffer, int32_t n);
} // namespace rawfield
