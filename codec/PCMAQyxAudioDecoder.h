/*
 * Selects A-law by the codec id that the base class passes to decodeG711.
 */
#pragma once

#include "codec/QyxAudioDecoder.h"

// G.711 A-law decoder.
class PCMAQyxAudioDecoder : public QyxAudioDecoder {
public:
    uint32_t codecId() const override { return 0x00010001; }
};
