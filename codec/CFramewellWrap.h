#pragma once

#include <cstdint>
#include <string>

#include "basekit/thread/ISingleton.h"

struct CDecoder;

// The process-wide holder of the codec plug-in library: loads it from a folder, binds its functions by
// name and hands every call on. Loading and unloading happen only at the codec module's start and stop;
// each decoder handle is used by one thread.
class CFramewellWrap : public ISingleton {
public:
    // The plug-in's file in its folder.
    static constexpr const char* LibraryName = "libFramewell.so";

    static CFramewellWrap* getInstance();
    ~CFramewellWrap() override;

    // Loads the plug-in from folder + "/x86" (an empty folder: from the system's library path) and binds
    // its functions. True only when "decoder_open", "decoder_close" and "decode" were all found; a library
    // that lacks one of them is let go again.
    bool load(const std::string& folder);
    // Frees a loaded library; every function entry and the module handle are then null.
    void unload();

    CDecoder* open(int32_t codecByte, int32_t width, int32_t height, int32_t flags);
    // Null when the library lacks "decoder_openHw" or hardware decoding is not available.
    CDecoder* openHw(int32_t codecByte, const char* device, int32_t width, int32_t height, int32_t flags);
    void close(CDecoder* handle);
    // 0 when a picture was written; 1 for a null handle; the plug-in's codes otherwise (25: the stream's
    // size differs from width x height).
    int32_t decode(CDecoder* handle, uint8_t* destination, int32_t destinationSize, const uint8_t* data,
                   int32_t length, int32_t width, int32_t height, int32_t pixelLayout, int32_t scale,
                   int32_t& outputWidth, int32_t& outputHeight);
    // 0 when a hardware frame was stored; 1 for a null handle or a library without "decodeHw".
    int32_t decodeHw(CDecoder* handle, void** hardwareFrame, const uint8_t* data, int32_t length,
                     int32_t width, int32_t height);

    bool loaded() const { return _module != nullptr; }
    const std::string& pluginFolder() const { return _pluginFolder; }
    // Half the processors, held between 1 and 16; load passes those the process may run on.
    static int32_t decoderThreadCount(int32_t processors);
    // Whether each of the eight entries is bound, in the order of the names above.
    bool bound(int32_t entry) const;

private:
    friend CFramewellWrap* singletonInstance<CFramewellWrap>();
    CFramewellWrap() = default;

    using DecoderThreadCount = int (*)(int);
    using DecoderOpen = CDecoder* (*)(const char*, int, int, int, int);
    using DecoderSupportHw = uint8_t (*)(const char*, const char*);
    using DecoderOpenHw = CDecoder* (*)(const char*, int, const char*, int, int, int);
    using DecoderClose = void (*)(CDecoder*);
    using Decode = int (*)(CDecoder*, uint8_t*, int, const uint8_t*, int, int*, int*, int, int, int*, int*);
    using DecodeHw = int (*)(CDecoder*, void**, const uint8_t*, int, int*, int*);
    using Convert = int (*)(CDecoder*, int, const uint8_t*, const uint8_t*, int, int, int, int, uint8_t*, int,
                            int, int);

    void clearEntries();

    std::string _pluginFolder;
    std::string _ffmpegFolder; // handed to the plug-in for its FFmpeg libraries
    void* _module = nullptr;
    DecoderThreadCount _decoderThreadCount = nullptr;
    DecoderOpen _decoderOpen = nullptr;
    DecoderSupportHw _decoderSupportHw = nullptr;
    DecoderOpenHw _decoderOpenHw = nullptr;
    DecoderClose _decoderClose = nullptr;
    Decode _decode = nullptr;
    DecodeHw _decodeHw = nullptr;
    Convert _convert = nullptr;
};
