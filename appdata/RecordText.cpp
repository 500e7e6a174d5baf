/*
 * Converts texts and identifiers between memory and the forms used in tables and binary records.
 * Sizing and writing a text share one length cap, so the size computed beforehand matches what is
 * written.
 */
#include "appdata/RecordText.h"

#include <algorithm>
#include <cstring>

#include "basekit/Buffer.h"
#include "basekit/FormatableBuffer.h"

namespace {
// One below the 16-bit maximum, as the stored count includes the zero byte: 65534 + 1 = 65535.
constexpr size_t kMaxTextBytes = 65534;

size_t storedLength(const std::string& text) {
    return std::min(text.size(), kMaxTextBytes);
}
} // namespace

std::string idText(const UniqueID& id) {
    FormatableBuffer<64> text;
    id.toString(text);
    return text.getString();
}

int32_t serializedTextSize(const std::string& text) {
    return static_cast<int32_t>(2 + storedLength(text) + 1);
}

// "abc" is written as the count 4, three bytes and a zero, six bytes in all; an empty text takes
// three.
void serializeText(Buffer& buffer, const std::string& text) {
    const size_t length = storedLength(text);
    buffer.putInt16(static_cast<int16_t>(static_cast<uint16_t>(length + 1)));
    buffer.write(text.data(), static_cast<int32_t>(length));
    buffer.putInt8(0);
}

std::string deserializeText(Buffer& buffer) {
    // Made unsigned again, since counts above 32767 come back negative from getInt16.
    const uint16_t count = static_cast<uint16_t>(buffer.getInt16());
    const char* bytes = reinterpret_cast<const char*>(buffer.advance(count));
    const void* zero = std::memchr(bytes, 0, count);
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : count;
    return std::string(bytes, length);
}

void serializeId(Buffer& buffer, const UniqueID& id) {
    buffer.write(id.getBytes(), UniqueID::kSize);
}

UniqueID deserializeId(Buffer& buffer) {
    return UniqueID::fromBytes(buffer.advance(UniqueID::kSize));
}
