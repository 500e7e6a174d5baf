/*
 * Turns one block of IMA ADPCM codes into 16-bit samples with a fresh coder per block, so no block
 * depends on an earlier one.
 */
#include "codec/hr320/Hr320AudioDecoder.h"

#include "basekit/ByteOrder.h"
#include "codec/AudioPayload.h"
#include "codec/ImaAdpcm.h"

namespace {
constexpr int32_t BigEndian = 1;
}

bool Hr320AudioDecoder::decodeAudio(const uint8_t* data, int32_t dataBytes, uint8_t* output,
                                    int32_t& outputBytes) {
    const int32_t codeBytes = dataBytes - HeaderSize;
    // outputBytes comes in as the buffer's capacity and leaves as the bytes written: a 176-byte
    // block has 160 code bytes and needs 640. The product is 64-bit so that it cannot overflow.
    if (codeBytes < 0 || static_cast<int64_t>(codeBytes) * 4 > outputBytes) {
        return false;
    }
    // Seven bits reach 127, so the mask alone does not keep the index in range.
    const int32_t stepIndex = data[10] & 0x7F;
    if (!ImaAdpcm::isValidStepIndex(stepIndex)) {
        return false;
    }
    ImaAdpcm coder(byteorder::load<int16_t>(data + 12, BigEndian), stepIndex);
    coder.decodeBytes(data + HeaderSize, codeBytes, output);
    outputBytes = codeBytes * 4;
    return true;
}

bool Hr320AudioDecoder::decodeAudio(const MediaFrame& frame, uint8_t* output, int32_t& outputBytes) {
    const AudioPayload payload = audioPayload(frame, 0);
    return payload.valid && decodeAudio(payload.data, payload.bytes, output, outputBytes);
}
