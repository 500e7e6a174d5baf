/*
 * Moves fixed-width fields between a buffer and char arrays, which must have room for n + 1 bytes
 * wherever a field is filled.
 */
#include "protocol/RawField.h"

#include <cstring>

#include "basekit/BufferException.h"
#include "basekit/ByteBuffer.h"

namespace rawfield {
void read(ByteBuffer& buffer, char* field, int32_t n) {
    buffer.getBytes(field, n);
    field[n] = 0;
}

void write(ByteBuffer& buffer, const char* field, int32_t n) {
    buffer.putBytes(field, n);
}

void writeText(ByteBuffer& buffer, const char* field, int32_t n) {
    // Bytes behind the first zero are not sent: "AB" with n = 16 goes out as 2 characters and 14
    // zeros.
    const auto length = static_cast<int32_t>(strnlen(field, static_cast<size_t>(n)));
    buffer.putBytes(field, length);
    for (int32_t i = length; i < n; ++i) {
        buffer.put(0);
    }
}

void set(char* field, int32_t n, const char* text) {
    std::memset(field, 0, static_cast<size_t>(n) + 1);
    if (text) {
        // At most n characters are copied, so the last byte keeps its zero from the fill.
        std::memcpy(field, text, strnlen(text, static_cast<size_t>(n)));
    }
}

void skip(ByteBuffer& buffer, int32_t n) {
    // Checked before the move, so a failing skip leaves the position unchanged.
    if (!fitsWithin(buffer.position(), n, buffer.limit())) {
        throw BufferException("BufferException", __FILE__, __LINE__, __PRETTY_FUNCTION__, buffer.position(),
                              n, buffer.limit());
    }
    buffer.skip(n);
}
} // namespace rawfield
