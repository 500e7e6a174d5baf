/*
 * Writes frames that a decoder can start on alone, while its own coder state runs on between
 * calls.
 */
#include "codec/ADPCMAudioEncoder.h"

#include "basekit/ByteOrder.h"

namespace {
constexpr int32_t LittleEndian = 2;
}

int32_t ADPCMAudioEncoder::encodeAudio(const uint8_t* input, int32_t inputBytes, uint8_t* output,
                                       int32_t outputCapacity) {
    const int32_t pairs = inputBytes > 0 ? inputBytes / 4 : 0;
    const int32_t frameBytes = StateBlockSize + pairs;
    if (frameBytes > outputCapacity) {
        return 0;
    }
    // The state is stored before encodePairs moves it on, since decoding must begin from the state
    // before the first code.
    byteorder::store<int16_t>(output, _coder.predicted(), LittleEndian);
    byteorder::store<uint16_t>(output + 2, static_cast<uint16_t>(_coder.stepIndex()), LittleEndian);
    _coder.encodePairs(input, pairs, output + StateBlockSize);
    return frameBytes;
}
