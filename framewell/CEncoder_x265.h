/*
 * Declares an H.265 encoder that holds its own library, converter and codec state. The function
 * pointers stay null until the constructor binds them, and configure checks them all before it
 * opens an encoder. The encoder, parameters and picture live from configure to closeCodec.
 */
#pragma once

#include "CEncoder.h"
#include "SharedLibrary.h"
#include "YuyvToI420.h"

#include <cstdint>
#include <vector>

extern "C" {
#include <x265.h>
}

// Codec byte '_': H.265 through x265, loaded at run time. The gop argument is not used: key
// frames come from x265's own keyframe limit.
class CEncoder_x265 : public CEncoder {
public:
    explicit CEncoder_x265(const char* directory);
    ~CEncoder_x265() override;

    int encode(int width, int height, int rate, int gop, const uint8_t* picture, int reserved,
               uint8_t** coded, int* codedSize, int* frameKind) override;

private:
    bool configure(int width, int height, int rate);
    void closeCodec();
    static void applyParameterBlock(x265_param* param);

    // The destructor body calls closeCodec before members are destroyed, so this object still
    // exists when the bound functions run.
    SharedLibrary _library;
    YuyvToI420 _converter;
    // Taking the types from the header lets the compiler check each call without linking to x265.
    decltype(&::x265_encoder_open_199) _open = nullptr;
    decltype(&::x265_encoder_parameters) _parameters = nullptr;
    decltype(&::x265_encoder_encode) _encode = nullptr;
    decltype(&::x265_encoder_close) _close = nullptr;
    decltype(&::x265_picture_alloc) _pictureAlloc = nullptr;
    decltype(&::x265_picture_init) _pictureInit = nullptr;
    decltype(&::x265_picture_free) _pictureFree = nullptr;
    decltype(&::x265_param_alloc) _paramAlloc = nullptr;
    decltype(&::x265_param_free) _paramFree = nullptr;
    decltype(&::x265_param_default) _paramDefault = nullptr;
    decltype(&::x265_param_default_preset) _paramDefaultPreset = nullptr;

    int _width = 0, _height = 0, _rate = 0;
    x265_encoder* _encoder = nullptr;
    // Allocated by x265, so closeCodec returns it through _paramFree, not delete.
    x265_param* _param = nullptr;
    x265_picture* _picture = nullptr;
    std::vector<uint8_t> _output;
};
