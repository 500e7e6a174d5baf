/*
 * Encodes 16-bit samples once the output is known to be large enough.
 */
#include "codec/QyxAudioEncoder.h"

#include "codec/G711.h"

int32_t QyxAudioEncoder::encodeAudio(const uint8_t* input, int32_t inputBytes, uint8_t* output,
                                     int32_t outputCapacity) {
    // An odd last byte counts as a sample: 321 input bytes need 161 output bytes.
    if (inputBytes <= 0 || (inputBytes + 1) / 2 > outputCapacity) {
        return 0;
    }
    return encodeG711(codecId(), input, inputBytes, output);
}
