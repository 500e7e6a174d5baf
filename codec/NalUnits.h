#pragma once

#include <cstdint>
#include <vector>

// One NAL unit of an H.264 byte stream, inside the caller's memory.
struct NalUnit {
    const uint8_t* data;
    uint32_t size;
};

// Appends the units that follow three-byte start codes (0x00 0x00 0x01), looking for start codes only in
// the first scanLimit bytes; everything after the last start code found is the last unit. Zero bytes in
// front of a start code and a unit of its header byte alone are left out.
void splitNalUnits(const uint8_t* data, uint32_t length, uint32_t scanLimit, std::vector<NalUnit>& units);
