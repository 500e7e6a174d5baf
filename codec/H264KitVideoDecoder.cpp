/*
 * Keeps one chip kit decoder matched to the incoming frames. prepare() closes and remakes it
 * through the derived class's init(), which calls create(); making and destroying each take the
 * family's lock.
 */
#include "codec/H264KitVideoDecoder.h"

#include "codec/MediaFrame.h"

namespace kit = platform::chipkit;

H264KitVideoDecoder::H264KitVideoDecoder(Mutex& family, const kit::H264DecoderAttributes& attributes)
    : _family(family), _attributes(attributes) {}

H264KitVideoDecoder::~H264KitVideoDecoder() {
    close();
}

bool H264KitVideoDecoder::create() {
    MutexLock guard(_family);
    _decoder = kit::h264DecoderCreate(&_attributes);
    return _decoder != nullptr;
}

void H264KitVideoDecoder::close() {
    MutexLock guard(_family);
    kit::h264DecoderDestroy(_decoder);
    _decoder = nullptr;
    _width = 0;
    _height = 0;
}

void H264KitVideoDecoder::prepare(const MediaFrame& frame, bool keepOnKeyFrame) {
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    if (_decoder == nullptr || width != _width || height != _height ||
        (frame.isKeyFrame() && !keepOnKeyFrame)) {
        // No lock is held here, because close() and create() take it themselves.
        close();
        init();
        // The size is stored last: close() sets it to 0, and if init() throws it stays 0.
        _width = width;
        _height = height;
    }
}

void H264KitVideoDecoder::showPicture(const kit::H264Picture& picture, uint8_t* planes[3]) {
    // The pointers lead into the kit's picture; nothing is copied.
    planes[0] = const_cast<uint8_t*>(picture.y);
    planes[1] = const_cast<uint8_t*>(picture.u);
    planes[2] = const_cast<uint8_t*>(picture.v);
}
