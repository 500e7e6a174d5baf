#pragma once

#include "CEncoder.h"
#include "SharedLibrary.h"
#include "YuyvToI420.h"

#include <cstdint>
#include <vector>

extern "C" {
#include <x264.h>
}

// Codec byte 'Y': H.264 through x264, loaded at run time.
class CEncoder_x264 : public CEncoder {
public:
    explicit CEncoder_x264(const char* directory);
    ~CEncoder_x264() override;

    int encode(int width, int height, int rate, int gop, const uint8_t* picture, int reserved,
               uint8_t** coded, int* codedSize, int* frameKind) override;

    // Target bitrate in kbit/s: 10 x (rate << (max(0, w/320 - 1) + max(0, h/240 - 1))).
    static int bitrate(int width, int height, int rate);
    // Pictures from one I picture to the next: gop - 1, and every picture for gop 2 or less.
    static int keyInterval(int gop);

private:
    bool configure(int width, int height, int rate, int gop);
    void closeCodec();
    static bool interlaced(int width, int height);

    SharedLibrary _library;
    YuyvToI420 _converter;
    decltype(&::x264_encoder_open_164) _open = nullptr;
    decltype(&::x264_encoder_close) _close = nullptr;
    decltype(&::x264_param_default) _paramDefault = nullptr;
    decltype(&::x264_param_default_preset) _paramDefaultPreset = nullptr;
    decltype(&::x264_encoder_headers) _headers = nullptr;
    decltype(&::x264_encoder_encode) _encode = nullptr;
    decltype(&::x264_encoder_parameters) _parameters = nullptr;
    decltype(&::x264_picture_init) _pictureInit = nullptr;

    int _width = 0, _height = 0, _rate = 0, _gop = 0;
    x264_t* _encoder = nullptr;
    x264_param_t _param{};
    x264_picture_t _picture{};
    int64_t _frameCounter = 0;
    std::vector<uint8_t> _output;
};
