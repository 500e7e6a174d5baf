/*
 * Wraps an Annex B access unit in one of two payload layouts. One splits it into units and puts a
 * table of their sizes in front; the other keeps the bytes whole behind a fixed header.
 */
#include "ChipLayouts.h"

#include <algorithm>
#include <cstring>

#include "codec/NalUnits.h"

namespace chiplayout {
std::vector<uint8_t> sliceTable(const std::vector<uint8_t>& accessUnit) {
    std::vector<NalUnit> nals;
    splitNalUnits(accessUnit.data(), static_cast<uint32_t>(accessUnit.size()), ~0u, nals);
    std::vector<uint8_t> payload(4 + 4 * nals.size());
    const auto count = static_cast<uint32_t>(nals.size());
    std::memcpy(payload.data(), &count, 4);
    for (size_t n = 0; n < nals.size(); ++n) {
        // The listed size takes in the 4-byte start code, so a 10-byte unit is entered as 14.
        const uint32_t size = nals[n].size + 4;
        std::memcpy(payload.data() + 4 + 4 * n, &size, 4);
        payload.insert(payload.end(), {0, 0, 0, 1});
        payload.insert(payload.end(), nals[n].data, nals[n].data + nals[n].size);
    }
    return payload;
}

std::vector<uint8_t> unitHeader(const std::vector<uint8_t>& accessUnit, bool trailingBytes) {
    // Rounds header and unit up to 16: a 100-byte unit gives (120 + 15) / 16 * 16 = 128, the rest
    // zeros.
    std::vector<uint8_t> payload((20 + accessUnit.size() + 15) / 16 * 16, 0);
    std::copy(accessUnit.begin(), accessUnit.end(), payload.begin() + 20);
    // Counted in 4-byte words before any trailing bytes are added, so those stay outside the
    // stated length.
    const size_t words = payload.size() / 4;
    payload[5] = static_cast<uint8_t>(words >> 8);
    payload[6] = static_cast<uint8_t>(words);
    if (trailingBytes) {
        payload.insert(payload.end(), {0, 0, 1, 0x65, 0x11});
    }
    return payload;
}
} // namespace chiplayout
