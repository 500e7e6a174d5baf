/*
 * Decodes one H.264 frame per call through a kit decoder whose largest picture is fixed when it is
 * created. The constructor only hands the mutex and the attributes to the base class; init creates
 * the decoder. decodeVideo screens the frame, decodes it and checks the picture before handing it
 * out, so unusable input or an unsuitable picture answers false while a kit error throws.
 */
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
constexpr kit::H264UserData UserData{0, sizeof UserDataText, UserDataText, nullptr};
constexpr kit::H264DecoderAttributes Attributes{0, 0,        WidthInMacroblocks, HeightInMacroblocks,
                                                4, WorkMode, &UserData,          0};
} // namespace

Mutex& Hi3531VideoDecoder::familyMutex() {
    static Mutex mutex;
    return mutex;
}

Hi3531VideoDecoder::Hi3531VideoDecoder() : H264KitVideoDecoder(familyMutex(), Attributes) {}

void Hi3531VideoDecoder::init() {
    if (!create()) {
        throw Hi3531VideoDecoderException(Source, 46, __PRETTY_FUNCTION__, 0, "Failed to create decoder.");
    }
}

bool Hi3531VideoDecoder::decodeVideo(const MediaFrame& frame, bool keepOnKeyFrame, uint8_t* planes[3],
                                     uint8_t* /*destination*/, uint32_t /*destinationSize*/) {
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    if (width == 0 || height == 0 || width > MaxWidth || height > MaxHeight ||
        !readable(frame, frame.dataSize()) || frame.dataSize() == 0) {
        return false;
    }
    prepare(frame, keepOnKeyFrame);
    kit::H264Picture picture{};
    const int32_t code =
        kit::h264DecoderDecode(decoder(), frame.payload(), frame.dataSize(), frame.timeStamp(), &picture);
    // One call must yield the picture, so even -1, which asks for more stream, ends in the
    // exception.
    if (code != kit::H264DecodeOk) {
        throw Hi3531VideoDecoderException(Source, 91, __PRETTY_FUNCTION__, code);
    }
    // A larger picture passes, such as 1920 x 1088 for a 1920 x 1080 frame; a field picture does
    // not.
    if (picture.fieldFlag != 0 || picture.width < static_cast<uint32_t>(width) ||
        picture.height < static_cast<uint32_t>(height)) {
        return false;
    }
    showPicture(picture, planes);
    return true;
}
