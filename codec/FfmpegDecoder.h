#pragma once

#include <cstdint>

#include "codec/IVideoDecoder.h"

struct CDecoder;

// H.264 and H.265 through the codec plug-in library, in hardware when the codec module's switch and device
// allow it and the caller has not asked for software, else in software straight into the caller's buffer.
// Without the plug-in every frame gives false.
class FfmpegDecoder : public IVideoDecoder {
public:
    static constexpr int32_t CodecH264 = 'Y';
    static constexpr int32_t CodecH265 = '_';

    explicit FfmpegDecoder(int32_t codecByte) : _codecByte(codecByte) {}
    ~FfmpegDecoder() override;
    FfmpegDecoder(const FfmpegDecoder&) = delete;
    FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

    void init() override;
    void close() override;
    bool hardwareFrame(void*& frame) override;
    bool decodeVideo(const MediaFrame& frame, bool keepOnKeyFrame, uint8_t* planes[3], uint8_t* destination,
                     uint32_t destinationSize) override;

    int32_t codecByte() const { return _codecByte; }
    bool isHardware() const { return _hardware; }

private:
    // Planar 4:2:0 in the order Y, U, V.
    static constexpr int32_t PlanarYuv420 = 5;

    int32_t _codecByte;
    int32_t _flags = 0;
    CDecoder* _handle = nullptr;
    int32_t _width = 0;
    int32_t _height = 0;
    uint8_t _openedSoftwareOnly = 0;
    bool _hardware = false;
    void* _hardwareFrame = nullptr;
};
