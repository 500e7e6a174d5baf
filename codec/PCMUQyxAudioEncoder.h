/*
 * Selects u-law by the codec id that the base class passes to encodeG711.
 */
#pragma once

#include "codec/QyxAudioEncoder.h"

// G.711 u-law encoder.
class PCMUQyxAudioEncoder : public QyxAudioEncoder {
public:
    uint32_t codecId() const override { return 0x00010002; }
};
