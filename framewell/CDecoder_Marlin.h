#pragma once

#include <cstdint>

// Decoder of codec byte 'F' over the library's own MPEG-4 Visual core. This build carries no core:
// the decoder cannot open, so every decode answers 9 and writes nothing.
class CDecoder_Marlin {
public:
    int decode(uint8_t* /*output*/, int /*outputSize*/, const uint8_t* /*input*/, int /*inputSize*/,
               int* /*width*/, int* /*height*/) {
        return 9;
    }
};
