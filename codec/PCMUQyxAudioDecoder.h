/*
 * Selects u-law by the codec id that the base class passes to decodeG711.
 */
#pragma once

#include "codec/QyxAudioDecoder.h"

// G.711 u-law decoder.
class PCMUQyxAudioDecoder : public QyxAudioDecoder {
public:
    uint32_t codecId() const override { return 0x00010002; }
};
