/*
 * Provides length-prefixed UTF-16 strings and converts them to and from wide strings. The pointer
 * handed out leads to the first character, with a 4-byte count of bytes just before it, so a
 * string must be released with SysFreeString and not with free. Its length is read from that
 * count, so embedded zeros are kept.
 */
#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>

BSTR SysAllocStringLen(const char16_t* text, uint32_t length) {
    // The extra character is the terminating zero, which the count leaves out: three characters
    // take 4 + 8 bytes and store a count of 6.
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + (size_t(length) + 1) * sizeof(char16_t)));
    if (!block) {
        return nullptr;
    }
    uint32_t bytes = length * sizeof(char16_t);
    std::memcpy(block, &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<char16_t*>(block + sizeof(uint32_t));
    if (text) {
        std::memcpy(chars, text, bytes);
    } else {
        // Null text gives a zero-filled string of the requested length.
        std::memset(chars, 0, bytes);
    }
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const char16_t* text) {
    if (!text) {
        return nullptr;
    }
    uint32_t length = 0;
    while (text[length]) {
        ++length;
    }
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    if (text) {
        std::free(reinterpret_cast<char*>(text) - sizeof(uint32_t));
    }
}

uint32_t SysStringLen(BSTR text) {
    if (!text) {
        return 0;
    }
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<char*>(text) - sizeof(uint32_t), sizeof bytes);
    return bytes / sizeof(char16_t);
}

namespace platform::com {

std::u16string toUtf16(const std::wstring& text) {
    std::u16string out;
    for (wchar_t wc : text) {
        auto c = static_cast<uint32_t>(wc);
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, which becomes the pair 0xD83D, 0xDE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::wstring fromUtf16(const char16_t* text, size_t length) {
    std::wstring out;
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = text[i];
        // Only a complete pair is joined; a lone surrogate passes through unchanged.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

BSTR allocBstr(const std::wstring& text) {
    std::u16string units = toUtf16(text);
    // Empty text still gives an allocated string of length 0, not null.
    return SysAllocStringLen(units.data(), static_cast<uint32_t>(units.size()));
}

std::wstring bstrText(BSTR text) {
    return text ? fromUtf16(text, SysStringLen(text)) : std::wstring();
}

} // namespace platform::com
