#pragma once

#include <cstdint>
#include <string>

class ByteBuffer;

// Texts on the wire: a 16-bit length L, L bytes and a zero byte (L + 3 bytes in all).
namespace wiretext {
// All L bytes of the text.
std::string read(ByteBuffer& buffer);
void write(ByteBuffer& buffer, const std::string& text);
// The bytes write produces.
inline int32_t size(const std::string& text) {
    return static_cast<int32_t>(text.size()) + 3;
}
} // namespace wiretext

// Copies at most size - 1 bytes of the text into a field of size bytes, always terminated.
void copyBoundedText(char* field, int32_t size, const char* text);
