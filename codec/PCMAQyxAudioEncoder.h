/*
 * Selects A-law by the codec id that the base class passes to encodeG711.
 */
#pragma once

#include "codec/QyxAudioEncoder.h"

// G.711 A-law encoder.
class PCMAQyxAudioEncoder : public QyxAudioEncoder {
public:
    uint32_t codecId() const override { return 0x00010001; }
};
