#pragma once

#include "marlin/MarlinCore.h"

#include <cstdint>
#include <memory>

// Decoder of codec byte 'F' over the library's own MPEG-4 Visual core, writing packed YUYV.
class CDecoder_Marlin {
public:
    CDecoder_Marlin() = default;
    CDecoder_Marlin(const CDecoder_Marlin&) = delete;
    CDecoder_Marlin& operator=(const CDecoder_Marlin&) = delete;
    virtual ~CDecoder_Marlin();

    // 0 already created at this size, 1 created, -1 failed.
    int open(int width, int height);
    // 0 a picture was written, 2 bad arguments, 7 nothing to show yet, 9 the frame failed.
    int decode(uint8_t* output, int outputSize, const uint8_t* input, int inputSize, int* width, int* height);

    // Bytes in front of every frame that the core never sees.
    static constexpr int kPrefixBytes = 32;

private:
    void release();

    MarlinContext* _core = nullptr;
    marlin::Blocks _blocks;
    std::unique_ptr<uint8_t[]> _memory[7];
    int _width = 0, _height = 0;
    int _immediateOutput = 0;
};
