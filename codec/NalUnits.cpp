#include "codec/NalUnits.h"

#include <algorithm>
#include <cstring>

void splitNalUnits(const uint8_t* data, uint32_t length, uint32_t scanLimit, std::vector<NalUnit>& units) {
    const uint32_t scanEnd = length < 3 ? 0 : std::min(length - 3, scanLimit);
    uint32_t start = 0;
    // The unit's bytes from here on count for its end (the header byte after a start code does not).
    uint32_t counted = 0;
    uint32_t at = 0;
    while (at < scanEnd) {
        // The next 0x01 two places on, read at the library's speed, decides where a start code may be.
        const auto* one = static_cast<const uint8_t*>(std::memchr(data + at + 2, 1, scanEnd - at));
        if (!one) {
            break;
        }
        at = static_cast<uint32_t>(one - data) - 2;
        if (data[at] != 0 || data[at + 1] != 0) {
            ++at;
            continue;
        }
        uint32_t end = at;
        while (end > counted && data[end - 1] == 0) {
            --end;
        }
        if (end > counted) {
            units.push_back({data + start, end - start});
        }
        start = at + 3;
        counted = at + 4;
        at += 4;
    }
    if (start < length) {
        uint32_t last = length;
        while (last > start && data[last - 1] == 0) {
            --last;
        }
        if (last > start) {
            units.push_back({data + start, last - start});
        }
    }
}
