/*
 * Converts packed YUYV pictures to planar I420 through its own binding of swscale. The constructor
 * opens the library and fills three function pointers; if one stays null, convert answers null.
 * The result lives in _buffer, which each conversion reuses.
 */
#include "YuyvToI420.h"

#include "FfmpegApi.h"

YuyvToI420::YuyvToI420(const char* directory) {
    if (_swscale.open(directory, kSwscaleLibrary)) {
        _swscale.bind(_getContext, "sws_getContext");
        _swscale.bind(_freeContext, "sws_freeContext");
        _swscale.bind(_scale, "sws_scale");
    }
}

const uint8_t* YuyvToI420::convert(const uint8_t* picture, int width, int height) {
    if (picture == nullptr || _getContext == nullptr || _freeContext == nullptr || _scale == nullptr ||
        width <= 0 || height <= 0)
        return nullptr;
    std::size_t lumaBytes = std::size_t(width) * std::size_t(height);
    _buffer.resize(lumaBytes * 3 / 2);
    SwsContext* scaler = _getContext(width, height, AV_PIX_FMT_YUYV422, width, height, AV_PIX_FMT_YUV420P,
                                     SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler == nullptr)
        return nullptr;
    const uint8_t* source[4] = {picture, nullptr, nullptr, nullptr};
    int sourceStrides[4] = {width * 2, 0, 0, 0};
    // For 640x480 lumaBytes is 307200, so Cb starts at 307200, Cr at 384000, and the buffer holds
    // 460800 bytes.
    uint8_t* planes[4] = {_buffer.data(), _buffer.data() + lumaBytes,
                          _buffer.data() + lumaBytes + lumaBytes / 4, nullptr};
    int strides[4] = {width, width / 2, width / 2, 0};
    int scaled = _scale(scaler, source, sourceStrides, 0, height, planes, strides);
    _freeContext(scaler);
    return scaled < 0 ? nullptr : _buffer.data();
}
