#pragma once

#include <cstdint>
#include <vector>

// An H.264 access unit in the payload layouts of the recorders' chips.
namespace chiplayout {
// A native u32 count and as many u32 sizes, then the units each behind a 4-byte start code.
std::vector<uint8_t> sliceTable(const std::vector<uint8_t>& accessUnit);
// A 20-byte unit header whose length covers it and the unit, padded to 16 bytes; trailing bytes follow
// beyond that length when asked.
std::vector<uint8_t> unitHeader(const std::vector<uint8_t>& accessUnit, bool trailingBytes);
} // namespace chiplayout
