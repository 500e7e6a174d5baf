/*
 * Turns one IMA ADPCM frame into 16-bit samples: it skips the header, seeds a fresh ImaAdpcm from
 * the state block and decodes the remaining codes, so no state passes between frames.
 */
#include "codec/ADPCMAudioDecoder.h"

#include "basekit/ByteOrder.h"
#include "codec/AudioPayload.h"
#include "codec/ImaAdpcm.h"

namespace {
constexpr int32_t LittleEndian = 2;
constexpr int32_t StateBlockSize = 4;
} // namespace

bool ADPCMAudioDecoder::decodeAudio(const uint8_t* data, int32_t dataBytes, uint8_t* output,
                                    int32_t& outputBytes) {
    const int32_t codeBytes = dataBytes - _headerLength - StateBlockSize;
    // outputBytes comes in as the capacity and leaves as the bytes written: 160 code bytes need
    // 640. The product is taken in 64 bits because it could overflow int32_t.
    if (codeBytes < 0 || static_cast<int64_t>(codeBytes) * 4 > outputBytes) {
        return false;
    }
    const uint8_t* block = data + _headerLength;
    const int16_t predicted = byteorder::load<int16_t>(block, LittleEndian);
    const uint16_t stepIndex = byteorder::load<uint16_t>(block + 2, LittleEndian);
    if (!ImaAdpcm::isValidStepIndex(stepIndex)) {
        return false;
    }
    ImaAdpcm coder(predicted, stepIndex);
    coder.decodeBytes(block + StateBlockSize, codeBytes, output);
    outputBytes = codeBytes * 4;
    return true;
}

bool ADPCMAudioDecoder::decodeAudio(const MediaFrame& frame, uint8_t* output, int32_t& outputBytes) {
    const AudioPayload payload = audioPayload(frame, 0);
    return payload.valid && decodeAudio(payload.data, payload.bytes, output, outputBytes);
}
