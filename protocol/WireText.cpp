/*
 * Reads and writes length-prefixed texts and fills fixed-size text fields.
 */
#include "protocol/WireText.h"

#include <cstring>

#include "basekit/ByteBuffer.h"

namespace wiretext {
std::string read(ByteBuffer& buffer) {
    // The length is peeked before getString moves the position; passing it to the string keeps
    // zero bytes inside the text.
    const auto length = static_cast<uint16_t>(buffer.getShortAt(buffer.position()));
    const char* text = buffer.getString();
    return std::string(text, length);
}

void write(ByteBuffer& buffer, const std::string& text) {
    buffer.putShort(static_cast<int16_t>(text.size()));
    buffer.putBytes(text.data(), static_cast<int32_t>(text.size()));
    buffer.put(0);
}
} // namespace wiretext

void copyBoundedText(char* field, int32_t size, const char* text) {
    if (size <= 0) {
        return;
    }
    // One byte is reserved for the terminator: with size 33, a text of 40 characters is cut to 32.
    // A null text gives an empty field.
    const size_t n = text ? strnlen(text, static_cast<size_t>(size - 1)) : 0;
    std::memcpy(field, text, n);
    field[n] = 0;
}
