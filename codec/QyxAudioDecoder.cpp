/*
 * Checks sizes before handing a block, given directly or inside a frame, to the G.711 routine.
 */
#include "codec/QyxAudioDecoder.h"

#include "codec/AudioPayload.h"
#include "codec/G711.h"

bool QyxAudioDecoder::decodeAudio(const uint8_t* data, int32_t dataBytes, uint8_t* output,
                                  int32_t& outputBytes) {
    // On entry outputBytes is the capacity: 160 code bytes need 320. The 64-bit product cannot
    // overflow. On failure outputBytes keeps its value.
    if (dataBytes <= 0 || static_cast<int64_t>(dataBytes) * 2 > outputBytes) {
        return false;
    }
    const int32_t written = decodeG711(codecId(), data, dataBytes, output);
    if (written == 0) {
        return false;
    }
    outputBytes = written;
    return true;
}

bool QyxAudioDecoder::decodeAudio(const MediaFrame& frame, uint8_t* output, int32_t& outputBytes) {
    const AudioPayload payload = audioPayload(frame, 0);
    return payload.valid && decodeAudio(payload.data, payload.bytes, output, outputBytes);
}
