#pragma once

#include <array>
#include <cstdint>

namespace platform::sys {

// A 16-byte identifier in the Windows GUID memory layout: a 32-bit part (bytes 0-3) and two 16-bit parts
// (bytes 4-5 and 6-7), each little-endian, then eight single bytes (8-15).
struct Guid {
    std::array<uint8_t, 16> bytes;

    bool operator==(const Guid&) const = default;
};

constexpr int kGuidTextLength = 36;
using GuidText = std::array<char, kGuidTextLength + 1>;

// Fills out with a new random (version 4) identifier; false when the system's random source fails.
bool createGuid(Guid& out);

// The text form: lower-case hexadecimal in groups of 8, 4, 4, 4 and 12 digits separated by hyphens, the
// first three groups the 32-bit and 16-bit parts as numbers, then the eight bytes in order; zero-terminated.
GuidText guidToString(const Guid& guid);

// Parses exactly that form (hexadecimal digits of either case). False, with out unchanged, for a null text
// or any other text.
bool guidFromString(const char* text, Guid& out);

} // namespace platform::sys
