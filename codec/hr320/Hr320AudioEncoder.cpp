/*
 * Writes each call's samples as one block whose header holds the state a decoder must start from.
 */
#include "codec/hr320/Hr320AudioEncoder.h"

#include <cstring>

#include "basekit/ByteOrder.h"

namespace {
constexpr int32_t BigEndian = 1;
}

int32_t Hr320AudioEncoder::encodeAudio(const uint8_t* input, int32_t inputBytes, uint8_t* output,
                                       int32_t outputCapacity) {
    // 640 input bytes make 160 pairs and a 176-byte frame; a remainder under 4 bytes is dropped.
    const int32_t pairs = inputBytes > 0 ? inputBytes / 4 : 0;
    const int32_t frameBytes = HeaderSize + pairs;
    if (frameBytes > outputCapacity) {
        return 0;
    }
    // Copied before encodePairs moves the state on, since the header needs the starting values.
    const ImaAdpcm start = _coder;
    _coder.encodePairs(input, pairs, output + HeaderSize);
    std::memset(output, 0xFF, 8);
    output[8] = 0;
    output[9] = 0;
    output[10] = static_cast<uint8_t>(start.stepIndex() & 0x7F);
    output[11] = 0;
    byteorder::store<int16_t>(output + 12, start.predicted(), BigEndian);
    // Counted in units of 16 bytes: 176 >> 4 = 11.
    byteorder::store<uint16_t>(output + 14, static_cast<uint16_t>(frameBytes >> 4), BigEndian);
    return frameBytes;
}
