#pragma once

#include <cstdint>

// Codes 16-bit signed little-endian mono PCM into a recorder's audio format. Lengths are byte counts.
class IAudioEncoder {
public:
    virtual ~IAudioEncoder() = default;
    // Brings the coder to its starting state.
    virtual void init() = 0;
    // Releases what init acquired.
    virtual void close() = 0;
    // Codes inputBytes of PCM into output; answers the bytes written, or -1 when the coder has no state.
    // Writes nothing and answers 0 when the frame would not fit in outputCapacity bytes.
    virtual int32_t encodeAudio(const uint8_t* input, int32_t inputBytes, uint8_t* output,
                                int32_t outputCapacity) = 0;
};
