#pragma once

#include <cstdint>

class MediaFrame;

// Decodes a recorder's audio frames into 16-bit signed little-endian mono PCM. Lengths are byte counts.
class IAudioDecoder {
public:
    virtual ~IAudioDecoder() = default;
    virtual void init() = 0;
    virtual void close() = 0;
    // outputBytes: on entry the size of output, on return the PCM bytes written. False, with nothing
    // written and outputBytes unchanged, when the block is malformed or its PCM would not fit.
    virtual bool decodeAudio(const uint8_t* data, int32_t dataBytes, uint8_t* output,
                             int32_t& outputBytes) = 0;
    // The same on the frame's payload.
    virtual bool decodeAudio(const MediaFrame& frame, uint8_t* output, int32_t& outputBytes) = 0;
};
