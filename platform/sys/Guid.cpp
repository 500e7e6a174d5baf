/*
 * Makes, prints and parses 16-byte identifiers. Printing and parsing walk the same 16 digit pairs
 * with one byte-order table and one hyphen rule, so text made by the one is read back by the other
 * to the same bytes. Making and parsing work on a local value and assign the result only on
 * success.
 */
#include "platform/sys/Guid.h"

#include "platform/sys/SecureRandom.h"

namespace platform::sys {

namespace {

// Byte index of each pair of text digits, in text order: the little-endian parts print high byte first.
constexpr int kTextByteOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

// Positions count characters of the whole text, earlier hyphens included: 8 digits, hyphen at 8, 4
// digits from 9, hyphen at 13.
constexpr bool isHyphenAt(int index) {
    return index == 8 || index == 13 || index == 18 || index == 23;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

bool createGuid(Guid& out) {
    Guid fresh;
    if (!secureRandom(fresh.bytes.data(), fresh.bytes.size())) {
        return false;
    }
    // Version 4 in the high nibble of the second 16-bit part, the RFC 4122 variant (10xx) in byte 8.
    fresh.bytes[7] = static_cast<uint8_t>((fresh.bytes[7] & 0x0F) | 0x40);
    // Keeps the low six bits and sets the top two to 10, so the fourth group begins with 8, 9, a
    // or b.
    fresh.bytes[8] = static_cast<uint8_t>((fresh.bytes[8] & 0x3F) | 0x80);
    out = fresh;
    return true;
}

GuidText guidToString(const Guid& guid) {
    static const char digits[] = "0123456789abcdef";
    GuidText text{};
    int at = 0;
    for (int pair = 0; pair < 16; ++pair) {
        if (isHyphenAt(at)) {
            text[at++] = '-';
        }
        // Bytes 78 56 34 12 at the start print as "12345678", because pair 0 takes byte 3 and pair
        // 3 takes byte 0.
        const uint8_t byte = guid.bytes[kTextByteOrder[pair]];
        text[at++] = digits[byte >> 4];
        text[at++] = digits[byte & 0x0F];
    }
    text[at] = '\0';
    return text;
}

bool guidFromString(const char* text, Guid& out) {
    if (text == nullptr) {
        return false;
    }
    Guid parsed{};
    int at = 0;
    for (int pair = 0; pair < 16; ++pair) {
        if (isHyphenAt(at)) {
            if (text[at++] != '-') {
                return false;
            }
        }
        const int high = hexValue(text[at]);
        // The second digit is read only after a valid first one, so a text that ends early is
        // never read past its terminator.
        const int low = high < 0 ? -1 : hexValue(text[at + 1]);
        if (low < 0) {
            return false;
        }
        at += 2;
        parsed.bytes[kTextByteOrder[pair]] = static_cast<uint8_t>(high << 4 | low);
    }
    // Refuses anything after the 36th character.
    if (text[at] != '\0') {
        return false;
    }
    out = parsed;
    return true;
}

} // namespace platform::sys
