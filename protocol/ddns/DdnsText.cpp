/*
 * Text helpers the clients share to build requests and copy out results. They keep no state
 * between calls, and a null text counts as an empty one wherever a C string is encoded, copied or
 * checked.
 */
#include "protocol/ddns/DdnsText.h"

#include <cstdio>
#include <cstring>

#include "basekit/Base64.h"
#include "platform/sys/TickClock.h"
#include "protocol/ddns/DdnsException.h"

namespace {
const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}
} // namespace

uint32_t elapsedMilliseconds(uint32_t start) {
    return platform::sys::ticksSince(start, platform::sys::getTickCount());
}

std::string encodeBasicCredentials(const char* user, const char* password) {
    return base64Text(std::string(orEmpty(user)) + ":" + orEmpty(password));
}

std::string base64Text(const std::string& plain) {
    const int32_t length = base64EncodedLength(static_cast<int32_t>(plain.size()));
    // The extra character matches the capacity of length + 1 given to the encoder and is dropped
    // by the resize. Five plain bytes give a length of 8 and a buffer of 9.
    std::string encoded(static_cast<std::size_t>(length) + 1, '\0');
    base64Encode(plain.data(), static_cast<int32_t>(plain.size()), encoded.data(), length + 1);
    encoded.resize(static_cast<std::size_t>(length));
    return encoded;
}

std::string percentEncode(const char* text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char* at = orEmpty(text); *at != '\0'; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (isUnreserved(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            // The unsigned value keeps both indexes within 0 to 15. '&' is 0x26, so it becomes
            // "%26".
            encoded += digits[c >> 4];
            encoded += digits[c & 0xF];
        }
    }
    return encoded;
}

void copyBounded(char* result, const char* text, std::size_t maxLength) {
    const char* source = orEmpty(text);
    // The result needs maxLength + 1 bytes, as the terminator comes after a full copy; strnlen
    // reads no more than maxLength characters of the source.
    const std::size_t length = strnlen(source, maxLength);
    std::memcpy(result, source, length);
    result[length] = '\0';
}

std::string macText(const MacAddress& mac, const char* bytePattern, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        char digits[8];
        std::snprintf(digits, sizeof digits, bytePattern, mac[i]);
        if (i > 0) {
            text += separator;
        }
        text += digits;
    }
    return text;
}

void requireSingleLine(const char* text) {
    if (std::strpbrk(orEmpty(text), "\r\n") != nullptr) {
        THROW_DDNS(DdnsException::INTERNAL_ERROR);
    }
}
