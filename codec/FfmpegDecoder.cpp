/*
 * Decodes frames through a plug-in handle that is opened when a frame first needs it. decodeVideo
 * compares each frame with the size and software choice of the open handle and reopens on a
 * difference. Software pictures go into the caller's buffer, while a hardware picture is kept as a
 * pointer that hardwareFrame hands out.
 */
#include "codec/FfmpegDecoder.h"

#include <string>

#include "codec/CFramewellWrap.h"
#include "codec/CodecModule.h"
#include "codec/DestinationPicture.h"
#include "codec/MediaFrame.h"

FfmpegDecoder::~FfmpegDecoder() {
    close();
}

void FfmpegDecoder::init() {
    // The size comes from the first frame, so a call before that finds 0 x 0 and opens nothing.
    if (!codecModulePluginLoaded() || _width == 0 || _height == 0) {
        return;
    }
    CFramewellWrap* plugin = CFramewellWrap::getInstance();
    const std::string device = codecModuleHwDevice();
    _handle = nullptr;
    if (codecModuleHwAccel() && !device.empty() && softwareOnly() == 0) {
        _hardware = true;
        _handle = plugin->openHw(_codecByte, device.c_str(), _width, _height, _flags);
    }
    // Reached with no hardware attempt or after one that failed; either way software is used.
    if (_handle == nullptr) {
        _hardware = false;
        _handle = plugin->open(_codecByte, _width, _height, _flags);
    }
}

void FfmpegDecoder::close() {
    if (_handle != nullptr) {
        CFramewellWrap::getInstance()->close(_handle);
    }
    _handle = nullptr;
    _hardwareFrame = nullptr;
    _openedSoftwareOnly = 0;
    _width = 0;
    _height = 0;
}

bool FfmpegDecoder::hardwareFrame(void*& frame) {
    if (!_hardware) {
        return false;
    }
    frame = _hardwareFrame;
    return true;
}

bool FfmpegDecoder::decodeVideo(const MediaFrame& frame, bool /*keepOnKeyFrame*/, uint8_t* planes[3],
                                uint8_t* destination, uint32_t destinationSize) {
    if (!codecModulePluginLoaded() || !readable(frame, frame.payloadSize())) {
        return false;
    }
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    // A failed open leaves the handle null, so the next frame tries again.
    if (_handle == nullptr || width != _width || height != _height || softwareOnly() != _openedSoftwareOnly) {
        // Must come first: close zeroes the size and the software choice, and init opens nothing
        // while the size is zero.
        close();
        _openedSoftwareOnly = softwareOnly();
        _width = width;
        _height = height;
        init();
    }
    if (_handle == nullptr) {
        return false;
    }
    CFramewellWrap* plugin = CFramewellWrap::getInstance();
    const int32_t length = static_cast<int32_t>(frame.payloadSize());
    if (_hardware) {
        // The planes and the destination stay untouched here; the caller fetches the picture with
        // hardwareFrame.
        return plugin->decodeHw(_handle, &_hardwareFrame, frame.payload(), length, width, height) == 0;
    }
    // Checked only for software, so a hardware caller may pass no buffer.
    if (!DestinationPicture::fits(destination, destinationSize, width, height)) {
        return false;
    }
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    if (plugin->decode(_handle, destination, DestinationPicture::interfaceSize(destinationSize),
                       frame.payload(), length, width, height, PlanarYuv420, 0, outputWidth,
                       outputHeight) != 0) {
        return false;
    }
    DestinationPicture::planesYuv(planes, destination, width, height);
    return true;
}
