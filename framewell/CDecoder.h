#pragma once

#include "CDecoder_Marlin.h"
#include "FfmpegApi.h"
#include "PlugSettings.h"
#include "VideoFilter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The object behind a decoder handle: one FFmpeg decoding context opened lazily at the caller's
// size, fed one compressed frame per call, scaled into the caller's pixel layout.
class CDecoder {
public:
    // Result codes of decode and decodeHw.
    static constexpr int kPicture = 0;
    static constexpr int kBufferTooSmall = 2;
    static constexpr int kNoPicture = 7;
    static constexpr int kCannotOpen = 9;
    static constexpr int kSizeChanged = 25;

    // A software decoder.
    CDecoder(const FfmpegApi& api, const PlugSettings& settings, int codecType);
    // A hardware decoder on the named device.
    CDecoder(const FfmpegApi& api, const PlugSettings& settings, int codecType, const char* device);
    CDecoder(const CDecoder&) = delete;
    CDecoder& operator=(const CDecoder&) = delete;
    ~CDecoder();

    // 0 already open at this size, 1 opened now, -1 failed.
    int open(int width, int height);
    void close();

    int decode(uint8_t* output, int outputSize, const uint8_t* input, int inputSize, int* width, int* height,
               int layout, int shift, int* outputWidth, int* outputHeight);
    int decodeHw(void** surface, const uint8_t* input, int inputSize, int* width, int* height);
    // 0 done, 1 the scaler failed, -9 unknown kinds or a destination too small.
    int convert(int sourceKind, const uint8_t* plane0, const uint8_t* plane1, int sourceWidth,
                int sourceHeight, int sourceStride, int destinationCode, uint8_t* destination,
                int destinationSize, int destinationWidth, int destinationHeight);

    // The widest picture the hardware device takes; 0 when unknown or in software.
    int hardwareMaxWidth() const;

private:
    // Submits the held packet until a picture comes, within the retry budget.
    bool decodePacket(const uint8_t* input, int inputSize);
    // One submission: answers the send result and whether a picture came out.
    int submit(bool& gotPicture);
    bool receiveLatest();
    // Runs the colour filter; answers the picture to scale.
    const AVFrame* filtered(const AVFrame* picture);
    // Where a picture of `format` at width x height goes: the caller's buffer or the bounce buffer.
    uint8_t* target(uint8_t* output, int outputSize, AVPixelFormat format, int width, int height);
    static int codecIdFor(int codecType);
    // The scaler for these parameters: the one kept from the last picture when they are the same.
    SwsContext* scalerFor(int sourceWidth, int sourceHeight, AVPixelFormat sourceFormat, int width, int height,
                          AVPixelFormat format, int flags);
    void releaseScaler();
    // Copies a planar 4:2:0 picture of the output size into tightly packed planes.
    static void copyPlanes(const AVFrame* source, uint8_t* output, int width, int height);

    const FfmpegApi& _api;
    const PlugSettings& _settings;
    std::unique_ptr<CDecoder_Marlin> _sub;
    int _codecId = 0;
    int _width = 0, _height = 0;
    const AVCodec* _codec = nullptr;
    AVCodecContext* _context = nullptr;
    AVFrame* _decoded = nullptr;
    AVFrame* _received = nullptr;
    AVFrame* _filtered = nullptr;
    AVPacket* _packet = nullptr;
    std::vector<uint8_t> _input;
    std::vector<uint8_t> _bounce;
    std::unique_ptr<VideoFilter> _filter;
    SwsContext* _scaler = nullptr;
    struct ScalerKey {
        int sourceWidth, sourceHeight, sourceFormat, width, height, format, flags;
        bool operator==(const ScalerKey&) const = default;
    } _scalerKey{};
    std::string _device;
    bool _hardware = false;
};
