#include "codec/hi3531/Hi3531VideoDecoder.h"

#include "codec/MediaFrame.h"
#include "codec/hi3531/Hi3531VideoDecoderException.h"
#include "platform/chipkit/H264DecoderKit.h"

namespace kit = platform::chipkit;

namespace {
constexpr const char* Source = "codec\\hi3531\\Hi3531VideoDecoder";
constexpr uint32_t WidthInMacroblocks = 120;
constexpr uint32_t HeightInMacroblocks = 68;
constexpr uint32_t WorkMode = 0x30;
// Handed to the kit at creation; only the kit reads it.
constexpr uint8_t UserDataText[8] = {'Z', 'I', 'R', 'O', 'V', 'E', 'Z', 'O'};
} // namespace

Mutex& Hi3531VideoDecoder::familyMutex() {
    static Mutex mutex;
    return mutex;
}

Hi3531VideoDecoder::~Hi3531VideoDecoder() {
    close();
}

void Hi3531VideoDecoder::init() {
    MutexLock guard(familyMutex());
    const kit::H264UserData userData{0, sizeof UserDataText, UserDataText, nullptr};
    const kit::H264DecoderAttributes attributes{0, 0,        WidthInMacroblocks, HeightInMacroblocks,
                                                4, WorkMode, &userData,          0};
    _decoder = kit::h264DecoderCreate(&attributes);
    if (_decoder == nullptr) {
        throw Hi3531VideoDecoderException(Source, 46, __PRETTY_FUNCTION__, 0, "Failed to create decoder.");
    }
}

void Hi3531VideoDecoder::close() {
    MutexLock guard(familyMutex());
    kit::h264DecoderDestroy(_decoder);
    _decoder = nullptr;
    _width = 0;
    _height = 0;
}

void Hi3531VideoDecoder::reset(int32_t width, int32_t height) {
    close();
    init();
    _width = width;
    _height = height;
}

bool Hi3531VideoDecoder::decodeVideo(const MediaFrame& frame, bool keepOnKeyFrame, uint8_t* planes[3],
                                     uint8_t* /*destination*/, uint32_t /*destinationSize*/) {
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    if (width == 0 || height == 0 || width > MaxWidth || height > MaxHeight ||
        !readable(frame, frame.dataSize()) || frame.dataSize() == 0) {
        return false;
    }
    if (_decoder == nullptr || width != _width || height != _height ||
        (frame.isKeyFrame() && !keepOnKeyFrame)) {
        reset(width, height);
    }
    kit::H264Picture picture{};
    const int32_t code =
        kit::h264DecoderDecode(_decoder, frame.payload(), frame.dataSize(), frame.timeStamp(), &picture);
    if (code != kit::H264DecodeOk) {
        throw Hi3531VideoDecoderException(Source, 91, __PRETTY_FUNCTION__, code);
    }
    if (picture.fieldFlag != 0 || picture.width < static_cast<uint32_t>(width) ||
        picture.height < static_cast<uint32_t>(height)) {
        return false;
    }
    planes[0] = const_cast<uint8_t*>(picture.y);
    planes[1] = const_cast<uint8_t*>(picture.u);
    planes[2] = const_cast<uint8_t*>(picture.v);
    return true;
}
