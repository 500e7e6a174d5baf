#pragma once

#include <cstdint>

// The 20-byte header at the start of each coded Hr320 video unit: five big-endian u32 words.
class Hr320UnitHeader {
public:
    static constexpr int32_t Size = 20;
    // Structure code of a frame that holds two units back to back.
    static constexpr int32_t TwoUnits = 2;

    // Reads the first 20 bytes of a unit.
    explicit Hr320UnitHeader(const uint8_t* unit);

    // Bits 8-23 of W1 rounded up to a multiple of 4, times 4.
    uint32_t unitLength() const;
    // 2 x (bit 0 of W2) + (bit 3 of W2).
    int32_t structureCode() const;
    // Bit 4 of W2.
    int32_t decoderSelector() const;
    // Bits 12-14 of W2 (bits 4-6 of byte 10), 0 ... 7.
    int32_t watermarkStrength() const;

private:
    uint32_t _words[5];
};
