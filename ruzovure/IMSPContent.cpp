/*
 * Converts message content between wide text and its narrow or Base64 form, with the Base64 and
 * hexadecimal helpers for it. For encoding 2 the directions are not mirror images: EncodeContent
 * packs UTF-16LE units, while DecodeContent reads the decoded bytes as narrow text up to a zero
 * byte. "AB" encoded here would therefore decode as "A".
 */
#include "IMSPContent.h"

#include "AnsiText.h"

#include <algorithm>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The ranges map to 0-25, 26-51 and 52-61; -1 tells Base64Decode to stop.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

} // namespace

std::string EncodeContent(const std::u16string& text, int32_t encoding) {
    if (text.empty())
        return {};
    if (encoding != 2)
        return TrimWhiteSpace(ToAnsi(text));
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        // The low byte goes first whatever the machine's byte order: "A" becomes 41 00 and then
        // "QQA=".
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return Base64Encode(bytes.data(), bytes.size());
}

std::u16string DecodeContent(int32_t encoding, const std::string& content) {
    if (encoding != 2)
        return FromAnsi(content);
    const std::vector<uint8_t> bytes = Base64Decode(content);
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    return FromAnsi(std::string(bytes.begin(), end));
}

std::string Base64Encode(const uint8_t* bytes, size_t count) {
    std::string text;
    // Rounded up to whole groups: 4 bytes need 8 characters.
    text.reserve((count + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        // Three bytes make 24 bits, cut into four 6-bit indexes: 4D 61 6E gives "TWFu".
        const uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    // The missing bytes count as zero bits, and "=" fills the group to four characters.
    if (count - i == 1) {
        const uint32_t group = bytes[i] << 16;
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += "==";
    } else if (count - i == 2) {
        const uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += '=';
    }
    return text;
}

std::vector<uint8_t> Base64Decode(const std::string& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int filled = 0;
    for (char c : text) {
        const int value = Base64Value(c);
        if (value < 0)
            break;
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++filled == 4) {
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            bytes.push_back(static_cast<uint8_t>(group >> 8));
            bytes.push_back(static_cast<uint8_t>(group));
            group = 0;
            filled = 0;
        }
    }
    // Two left-over characters hold 12 bits, of which the top 8 are a byte; three hold 18 bits, or
    // two bytes. A single one holds only 6 bits and is dropped. Text without its padding thus
    // decodes too.
    if (filled == 2) {
        bytes.push_back(static_cast<uint8_t>(group >> 4));
    } else if (filled == 3) {
        bytes.push_back(static_cast<uint8_t>(group >> 10));
        bytes.push_back(static_cast<uint8_t>(group >> 2));
    }
    return bytes;
}

int32_t ParseHex(const std::string& text) {
    // Unsigned, so digits beyond eight push the first ones out: "10001" gives 0x10001, "FFFFFFFF"
    // gives -1 and an empty text 0.
    uint32_t value = 0;
    for (char c : text)
        value = (value << 4) | static_cast<uint32_t>(HexValue(c));
    return static_cast<int32_t>(value);
}
