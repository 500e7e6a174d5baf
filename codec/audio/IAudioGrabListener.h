#pragma once

#include <cstdint>

class CodecInfo;

// Receives the blocks of AudioGrabber on its thread: data holds blockLength x blockCount bytes.
class IAudioGrabListener {
public:
    virtual ~IAudioGrabListener() = default;
    virtual void audioGrabbed(const uint8_t* data, int32_t blockLength, int32_t blockCount,
                              const CodecInfo* codecInfo) = 0;
};
