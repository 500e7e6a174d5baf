/*
 * Codes 16-bit PCM into G.726 through one spandsp state, held from constructor to destructor. Each
 * call loads little-endian samples in chunks and appends their codes to the output, while the
 * state carries the prediction and leftover bits between calls.
 */
#include "codec/G726AudioEncoder.h"

#include <algorithm>
#include <spandsp.h>

#include "basekit/ByteOrder.h"

namespace {
constexpr int32_t LittleEndian = 2;
constexpr int32_t ChunkSamples = 256;
} // namespace

G726AudioEncoder::G726AudioEncoder(int32_t bitRate)
    : _state(g726_init(nullptr, bitRate, G726_ENCODING_LINEAR, G726_PACKING_LEFT)),
      _bitsPerCode(bitRate / 8000) {}

G726AudioEncoder::~G726AudioEncoder() {
    if (_state) {
        g726_free(_state);
    }
}

int32_t G726AudioEncoder::encodeAudio(const uint8_t* input, int32_t inputBytes, uint8_t* output,
                                      int32_t outputCapacity) {
    if (!_state) {
        return -1;
    }
    // An odd last byte is dropped, and a negative length counts as no samples.
    const int32_t samples = inputBytes > 0 ? inputBytes / 2 : 0;
    // Fewer than 8 bits wait from the last call.
    if ((static_cast<int64_t>(samples) * _bitsPerCode + 7) / 8 > outputCapacity) {
        // Nothing has been coded yet, so the coder's state is unchanged. Example of the bound: 5
        // samples of 3 bits plus 7 waiting bits are 22 bits, so 2 bytes are needed.
        return 0;
    }
    int16_t chunk[ChunkSamples];
    int32_t written = 0;
    for (int32_t done = 0; done < samples;) {
        const int32_t count = std::min(ChunkSamples, samples - done);
        for (int32_t i = 0; i < count; ++i) {
            chunk[i] = byteorder::load<int16_t>(input + 2 * (done + i), LittleEndian);
        }
        written += g726_encode(_state, output + written, chunk, count);
        done += count;
    }
    return written;
}
