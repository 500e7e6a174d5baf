#pragma once

#include <cstdint>

// Cuts an H.264 byte stream into the units the chip kit's decoder takes: every parameter set or
// supplemental unit on its own, and the slices of one picture together, up to the next picture's first
// slice or the next unit of another kind.
class H264UnitScanner {
public:
    // Where the scan gives up looking for the end of a unit.
    static constexpr uint32_t ScanLimit = 0x7FFFF;

    // Length of the unit at the start of data.
    static uint32_t nextUnitLength(const uint8_t* data, uint32_t length);
    // The unsigned Exp-Golomb code at the top of a big-endian 32-bit word (its top bits first).
    static uint32_t unsignedExpGolomb(uint32_t word);
};
