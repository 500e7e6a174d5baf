/*
 * Loads the header words once and picks the fields out of them by shift and mask; the caller must
 * supply 20 readable bytes.
 */
#include "codec/hr320/Hr320UnitHeader.h"

#include "basekit/ByteOrder.h"

namespace {
constexpr int32_t BigEndian = 1;
}

Hr320UnitHeader::Hr320UnitHeader(const uint8_t* unit) {
    for (int32_t i = 0; i < 5; ++i) {
        _words[i] = byteorder::load<uint32_t>(unit + 4 * i, BigEndian);
    }
}

uint32_t Hr320UnitHeader::unitLength() const {
    // A count of 401 rounds up to 404 and gives 1616 bytes.
    const uint32_t count = (_words[1] >> 8) & 0xFFFFu;
    return ((count + 3) & ~3u) * 4;
}

int32_t Hr320UnitHeader::structureCode() const {
    // TwoUnits therefore means bit 0 set and bit 3 clear.
    return static_cast<int32_t>(2 * (_words[2] & 1u) + ((_words[2] >> 3) & 1u));
}

int32_t Hr320UnitHeader::decoderSelector() const {
    return static_cast<int32_t>((_words[2] >> 4) & 1u);
}

int32_t Hr320UnitHeader::watermarkStrength() const {
    return static_cast<int32_t>((_words[2] >> 12) & 7u);
}
