#pragma once

#include <cstdint>

#include "codec/IAudioEncoder.h"

// G.711 encoder of the law that codecId names.
class QyxAudioEncoder : public IAudioEncoder {
public:
    void init() override {}
    void close() override {}
    // One code byte per sample; answers (inputBytes + 1) / 2, or 0 for a codec id outside G.711.
    int32_t encodeAudio(const uint8_t* input, int32_t inputBytes, uint8_t* output,
                        int32_t outputCapacity) override;
    virtual uint32_t codecId() const = 0;
};
