#pragma once

#include "SharedLibrary.h"

#include <cstdint>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

// The encoders' picture conversion: packed YUYV 4:2:2 to one contiguous I420 picture (Y, then Cb
// at +w*h, then Cr at +w*h + w*h/4; strides w, w/2, w/2), through a swscale of its own.
class YuyvToI420 {
public:
    explicit YuyvToI420(const char* directory);

    // The converted picture, valid until the next call; null on failure.
    const uint8_t* convert(const uint8_t* picture, int width, int height);

private:
    SharedLibrary _swscale;
    decltype(&::sws_getContext) _getContext = nullptr;
    decltype(&::sws_freeContext) _freeContext = nullptr;
    decltype(&::sws_scale) _scale = nullptr;
    std::vector<uint8_t> _buffer;
};
