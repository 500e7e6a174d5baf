/*
 * Decodes G.726 blocks to 16-bit little-endian samples with spandsp. The codec state adapts from
 * sample to sample and carries over between calls, so one decoder serves one stream, with its
 * blocks in order. Each block goes through a small stack buffer in chunks.
 */
#include "codec/G726AudioDecoder.h"

#include <algorithm>
#include <spandsp.h>

#include "basekit/ByteOrder.h"
#include "codec/AudioPayload.h"

namespace {
constexpr int32_t LittleEndian = 2;
constexpr int32_t ChunkBytes = 64;
// 64 bytes of 2-bit codes, and the codes still waiting from the last chunk.
constexpr int32_t ChunkSamples = ChunkBytes * 4 + 4;
} // namespace

// The bit rate sets the code width at 8000 samples a second: 16000 gives 2 bits, 40000 gives 5.
G726AudioDecoder::G726AudioDecoder(int32_t bitRate, int32_t headerLength)
    : _state(g726_init(nullptr, bitRate, G726_ENCODING_LINEAR, G726_PACKING_RIGHT)),
      _bitsPerCode(bitRate / 8000), _headerLength(headerLength) {}

G726AudioDecoder::~G726AudioDecoder() {
    if (_state) {
        g726_free(_state);
    }
}

bool G726AudioDecoder::decodeAudio(const uint8_t* data, int32_t dataBytes, uint8_t* output,
                                   int32_t& outputBytes) {
    if (!_state || dataBytes < 0) {
        return false;
    }
    // Fewer bits than one code wait from the last block.
    const int64_t mostSamples = (static_cast<int64_t>(dataBytes) * 8 + _bitsPerCode - 1) / _bitsPerCode;
    // outputBytes is the capacity on entry. At 2 bits, 100 bytes need room for 400 samples, 800
    // bytes. Refusing before decoding leaves the codec state unchanged.
    if (mostSamples * 2 > outputBytes) {
        return false;
    }
    int16_t chunk[ChunkSamples];
    int32_t samples = 0;
    for (int32_t done = 0; done < dataBytes;) {
        const int32_t count = std::min(ChunkBytes, dataBytes - done);
        const int32_t produced = g726_decode(_state, chunk, data + done, count);
        for (int32_t i = 0; i < produced; ++i) {
            byteorder::store<int16_t>(output + 2 * (samples + i), chunk[i], LittleEndian);
        }
        samples += produced;
        done += count;
    }
    // From here outputBytes is the number of bytes written.
    outputBytes = samples * 2;
    return true;
}

bool G726AudioDecoder::decodeAudio(const MediaFrame& frame, uint8_t* output, int32_t& outputBytes) {
    const AudioPayload payload = audioPayload(frame, _headerLength);
    return _state && payload.valid && decodeAudio(payload.data, payload.bytes, output, outputBytes);
}
