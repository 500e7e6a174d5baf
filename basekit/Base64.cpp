/*
 * Converts between bytes and Base64 text with one encoding and one decoding loop, each handing its
 * output to a sink. The sink either writes to plain memory, after the size has been checked up
 * front, or puts into a Buffer, which applies its own limit. Decoding does not reject malformed
 * text: foreign characters count as 0 and an incomplete last group is ignored.
 */
#include "basekit/Base64.h"

#include "basekit/Buffer.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Hands the characters of the encoding to sink one by one.
template <typename Sink> void encodeGroups(const uint8_t* bytes, int32_t n, Sink sink) {
    // Missing bytes of the last group count as 0 and their characters become "=". The single byte
    // 77 gives the indexes 19 and 16, so "TQ==".
    for (int32_t i = 0; i < n; i += 3) {
        int32_t count = n - i < 3 ? n - i : 3;
        uint32_t a = bytes[i];
        uint32_t b = count > 1 ? bytes[i + 1] : 0;
        uint32_t c = count > 2 ? bytes[i + 2] : 0;
        sink(kAlphabet[a >> 2]);
        sink(kAlphabet[((a & 3) << 4) | (b >> 4)]);
        sink(count > 1 ? kAlphabet[((b & 15) << 2) | (c >> 6)] : '=');
        sink(count > 2 ? kAlphabet[c & 63] : '=');
    }
}

// Hands the decoded bytes of the whole groups of text to sink one by one; returns their number.
template <typename Sink> int32_t decodeGroups(const char* text, int32_t n, Sink sink) {
    int32_t count = 0;
    // The bound skips a trailing partial group: of 7 characters only the first 4 are decoded.
    for (int32_t i = 0; i + 4 <= n; i += 4) {
        uint32_t w = static_cast<uint32_t>(base64Value(text[i]));
        uint32_t x = static_cast<uint32_t>(base64Value(text[i + 1]));
        uint32_t y = static_cast<uint32_t>(base64Value(text[i + 2]));
        uint32_t z = static_cast<uint32_t>(base64Value(text[i + 3]));
        sink(static_cast<uint8_t>((w << 2) | (x >> 4)));
        ++count;
        // "=" has the value 0, so it adds no bits to the bytes before it; these tests only keep
        // the padded bytes from being handed out.
        if (text[i + 2] != '=') {
            sink(static_cast<uint8_t>(((x & 15) << 4) | (y >> 2)));
            ++count;
        }
        if (text[i + 3] != '=') {
            sink(static_cast<uint8_t>(((y & 3) << 6) | z));
            ++count;
        }
    }
    return count;
}

// 3 x (n / 4) less the padding of the last whole group.
int32_t decodedLength(const char* text, int32_t n) {
    int32_t groups = n / 4;
    if (groups == 0) {
        return 0;
    }
    const char* last = text + 4 * groups - 4;
    // "TWE=" has one group and one padding character, hence 2 bytes; "TQ==" gives 1.
    int32_t padding = last[3] != '=' ? 0 : last[2] == '=' ? 2 : 1;
    return 3 * groups - padding;
}

} // namespace

int32_t base64EncodedLength(int32_t n) {
    // 4 bytes need 4 for the full group and 4 for the rest, so 8.
    return 4 * (n / 3) + (n % 3 != 0 ? 4 : 0);
}

int32_t base64Encode(const void* bytes, int32_t n, char* out, int32_t outSize) {
    int32_t length = base64EncodedLength(n);
    if (outSize < length) {
        return -1;
    }
    char* next = out;
    encodeGroups(static_cast<const uint8_t*>(bytes), n, [&next](char c) { *next++ = c; });
    // For 3 bytes the text is 4 long: an outSize of 4 gets no terminator, 5 does.
    if (outSize > length) {
        *next = 0;
    }
    return length;
}

// Characters past the buffer's limit are dropped silently while its position still moves on, so
// the caller must provide the room.
void base64EncodeTo(const void* bytes, int32_t n, Buffer& buffer) {
    encodeGroups(static_cast<const uint8_t*>(bytes), n,
                 [&buffer](char c) { buffer.putInt8(static_cast<int8_t>(c)); });
}

int32_t base64Decode(const char* text, int32_t n, void* out, int32_t outSize) {
    if (outSize < decodedLength(text, n)) {
        return -1;
    }
    uint8_t* next = static_cast<uint8_t*>(out);
    return decodeGroups(text, n, [&next](uint8_t byte) { *next++ = byte; });
}

// As in encoding, bytes past the limit are lost without an error and the position still advances.
void base64DecodeTo(const char* text, int32_t n, Buffer& buffer) {
    decodeGroups(text, n, [&buffer](uint8_t byte) { buffer.putInt8(static_cast<int8_t>(byte)); });
}

int32_t base64Value(char character) {
    if (character >= 'A' && character <= 'Z') {
        return character - 'A';
    }
    if (character >= 'a' && character <= 'z') {
        return character - 'a' + 26;
    }
    if (character >= '0' && character <= '9') {
        return character - '0' + 52;
    }
    if (character == '+') {
        return 62;
    }
    if (character == '/') {
        return 63;
    }
    return 0;
}
