#pragma once

#include <cstdint>
#include <string>

// An encoder behind an encoder handle: packed YUYV 4:2:2 pictures in, coded pictures out.
class CEncoder {
public:
    static constexpr int kEncoded = 0;
    static constexpr int kConfigurationFailed = 9;
    static constexpr int kEncodingFailed = 13;
    static constexpr int kKeyFrame = 1;
    static constexpr int kOtherFrame = 2;

    // The encoder of a codec byte: 'U' (MPEG-4, not implemented), 'Y' (x264) or '_' (x265); null
    // for any other.
    static CEncoder* create(const char* directory, int codecType);

    CEncoder(const CEncoder&) = delete;
    CEncoder& operator=(const CEncoder&) = delete;
    virtual ~CEncoder() = default;

    void release() { delete this; }
    // One width x height YUYV picture; on kEncoded the coded frame (owned by the encoder, valid
    // until the next call) and its kind.
    virtual int encode(int width, int height, int rate, int gop, const uint8_t* picture, int reserved,
                       uint8_t** coded, int* codedSize, int* frameKind) = 0;

protected:
    explicit CEncoder(const char* directory) : _directory(directory != nullptr ? directory : "") {}

    std::string _directory;
};

// Codec byte 'U': there is no MPEG-4 encoder, every picture fails.
class CEncoder_Mpeg4 : public CEncoder {
public:
    explicit CEncoder_Mpeg4(const char* directory) : CEncoder(directory) {}
    int encode(int, int, int, int, const uint8_t*, int, uint8_t**, int*, int*) override {
        return kEncodingFailed;
    }
};
