#pragma once

#include <cstdint>

class CodecInfo;

// Receives the blocks of DirectSoundCapture on its worker thread: data holds blockLength x blockCount
// bytes.
class ICaptureSoundGrabListener {
public:
    virtual ~ICaptureSoundGrabListener() = default;
    virtual void soundGrabbed(const uint8_t* data, int32_t blockLength, int32_t blockCount,
                              const CodecInfo* codecInfo) = 0;
};
