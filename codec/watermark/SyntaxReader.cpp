/*
 * Reads fixed-length and Exp-Golomb elements from the bit stream and logs each one with its value
 * and length. _last holds the log index of the latest element only, until the next read replaces
 * it.
 */
#include "codec/watermark/SyntaxReader.h"

namespace {
constexpr int32_t MaxLeadingZeros = 32;
}

uint32_t SyntaxReader::u(int32_t count) {
    const uint32_t value = _bits.readBits(count);
    _last = _log.add(static_cast<int32_t>(value), count);
    return value;
}

// Counts the zeros before the first 1 bit, then reads as many suffix bits: 00101 has 2 zeros and
// suffix 1, so the value is 3 + 1 = 4 and the length 5. A code word that breaks off gives 0.
uint32_t SyntaxReader::expGolomb(int32_t& length) {
    int32_t leadingZeros = 0;
    while (_bits.readBit() == 0) {
        if (_bits.endOfData() || ++leadingZeros > MaxLeadingZeros) {
            length = leadingZeros;
            return 0;
        }
    }
    const uint64_t suffix = leadingZeros == 0 ? 0 : _bits.readBits(leadingZeros);
    length = 2 * leadingZeros + 1;
    const uint64_t value = (uint64_t{1} << leadingZeros) - 1 + suffix;
    // With 32 leading zeros the value can exceed 32 bits, so it is capped.
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

uint32_t SyntaxReader::ue() {
    int32_t length = 0;
    const uint32_t value = expGolomb(length);
    _last = _log.add(static_cast<int32_t>(value), length);
    return value;
}

int32_t SyntaxReader::se() {
    int32_t length = 0;
    const uint32_t code = expGolomb(length);
    // Codes 1, 2, 3, 4 become 1, -1, 2, -2.
    const int64_t magnitude = (static_cast<int64_t>(code) + 1) / 2;
    const int32_t value = static_cast<int32_t>(code % 2 == 1 ? magnitude : -magnitude);
    _last = _log.add(value, length);
    return value;
}

uint32_t SyntaxReader::te(uint32_t range) {
    // With a range of 1 a single inverted bit is coded: 1 means 0, and 0 means 1.
    if (range > 1) {
        return ue();
    }
    const uint32_t value = _bits.readBit() == 0 ? 1 : 0;
    _last = _log.add(static_cast<int32_t>(value), 1);
    return value;
}
