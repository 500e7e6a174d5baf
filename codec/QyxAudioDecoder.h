#pragma once

#include <cstdint>

#include "codec/IAudioDecoder.h"

// G.711 decoder of the law that codecId names.
class QyxAudioDecoder : public IAudioDecoder {
public:
    void init() override {}
    void close() override {}
    // One sample per byte; false for an empty block or a codec id outside G.711.
    bool decodeAudio(const uint8_t* data, int32_t dataBytes, uint8_t* output, int32_t& outputBytes) override;
    bool decodeAudio(const MediaFrame& frame, uint8_t* output, int32_t& outputBytes) override;
    virtual uint32_t codecId() const = 0;
};
