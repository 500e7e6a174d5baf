#include "codec/NalUnits.h"

#include <algorithm>

void splitNalUnits(const uint8_t* data, uint32_t length, uint32_t scanLimit, std::vector<NalUnit>& units) {
    uint32_t start = 0;
    uint32_t end = 0;
    const uint32_t scanEnd = length < 3 ? 0 : std::min(length - 3, scanLimit);
    uint32_t i = 0;
    while (i < scanEnd) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (start < end) {
                units.push_back({data + start, end - start});
            }
            start = i + 3;
            i += 4;
            continue;
        }
        if (data[i] != 0) {
            end = i + 1;
        }
        ++i;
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
