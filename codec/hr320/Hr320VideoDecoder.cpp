/*
 * Decodes a frame by the structure code in its first unit header: a single unit goes straight into
 * the caller's buffer, while two field units are decoded in turn into that same buffer and woven
 * into _buffers. The handles must be created by init and opened by reset before a unit is decoded;
 * decodeVideo does both on demand. Frames that do not fit or do not decode whole answer false,
 * while a failed reopening throws. verifyWatermark runs the same decoding first and then examines
 * the coded bytes of a key frame.
 */
#include "codec/hr320/Hr320VideoDecoder.h"

#include <algorithm>

#include "basekit/Exception.h"
#include "codec/DestinationPicture.h"
#include "codec/MediaFrame.h"
#include "codec/VideoDeinterlacer.h"
#include "codec/hr320/Hr320UnitHeader.h"
#include "codec/hr320/VemoVideoDecoder.h"
#include "codec/watermark/WatermarkDetector.h"

namespace {
constexpr const char* Source = "codec\\hr320\\Hr320VideoCodec";
constexpr int32_t MarkVerified = 1;
} // namespace

// One lock for all instances; decodeVideo takes it only for two-field frames, which are woven
// through the shared deinterlacer.
Mutex& Hr320VideoDecoder::familyMutex() {
    static Mutex mutex;
    return mutex;
}

Hr320VideoDecoder::Hr320VideoDecoder() = default;

Hr320VideoDecoder::~Hr320VideoDecoder() {
    close();
}

// A failed create leaves a null handle, which decodeVideo notices and answers by trying once more.
void Hr320VideoDecoder::init() {
    VemoVideoDecoder* shared = VemoVideoDecoder::getInstance();
    _handleA = shared->create();
    _handleB = shared->create();
}

void Hr320VideoDecoder::close() {
    VemoVideoDecoder* shared = VemoVideoDecoder::getInstance();
    if (_handleA != nullptr) {
        shared->destroy(_handleA);
    }
    if (_handleB != nullptr) {
        shared->destroy(_handleB);
    }
    _handleA = nullptr;
    _handleB = nullptr;
    // With the size at 0, the next frame makes decodeVideo open the new handles.
    _width = 0;
    _height = 0;
}

void Hr320VideoDecoder::reset(int32_t width, int32_t height) {
    VemoVideoDecoder* shared = VemoVideoDecoder::getInstance();
    if (!shared->open(_handleA, width, height)) {
        throw Exception("Exception", Source, 453, __PRETTY_FUNCTION__, 0, "Video decoder open failed.",
                        nullptr);
    }
    if (!shared->open(_handleB, width, height)) {
        throw Exception("Exception", Source, 457, __PRETTY_FUNCTION__, 0, "Video decoder open failed.",
                        nullptr);
    }
    // Stored only after both opens succeed, so after a failure the next frame of this size tries
    // again.
    _width = width;
    _height = height;
}

bool Hr320VideoDecoder::decodeUnit(VemoH264Decoder* handle, const uint8_t* unit, uint32_t length,
                                   uint8_t* buffer, uint32_t bufferSize, int32_t width) {
    const int32_t decoded =
        VemoVideoDecoder::getInstance()->decode(handle, unit, static_cast<int32_t>(length), buffer,
                                                DestinationPicture::interfaceSize(bufferSize), width);
    // The decoder answers the bytes it consumed; anything but the whole unit, such as 1600 of
    // 1616, counts as a failure.
    return decoded > 0 && static_cast<uint32_t>(decoded) == length;
}

bool Hr320VideoDecoder::decodeVideo(const MediaFrame& frame, bool /*keepOnKeyFrame*/, uint8_t* planes[3],
                                    uint8_t* destination, uint32_t destinationSize) {
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    const uint32_t payloadLength = frame.payloadSize();
    if (!DestinationPicture::fits(destination, destinationSize, width, height) ||
        !readable(frame, payloadLength)) {
        return false;
    }
    if (_handleA == nullptr || _handleB == nullptr) {
        // Releases the one handle that may exist before init overwrites both pointers.
        close();
        init();
        if (_handleA == nullptr || _handleB == nullptr) {
            return false;
        }
    }
    if (width != _width || height != _height) {
        reset(width, height);
    }
    if (payloadLength < static_cast<uint32_t>(Hr320UnitHeader::Size)) {
        return false;
    }
    const uint8_t* payload = frame.payload();
    const Hr320UnitHeader header(payload);
    if (header.structureCode() != Hr320UnitHeader::TwoUnits) {
        VemoH264Decoder* handle = header.decoderSelector() == 0 ? _handleA : _handleB;
        if (!decodeUnit(handle, payload, payloadLength, destination, destinationSize, width)) {
            return false;
        }
        DestinationPicture::planesYvu(planes, destination, width, height);
        return true;
    }
    // Two-field frames end up in _buffers, not in the caller's memory, so they have to fit there
    // too.
    if (!PictureBuffers::fits(width, height)) {
        return false;
    }
    MutexLock guard(familyMutex());
    return decodeFields(payload, payloadLength, header.unitLength(), width, height, planes, destination,
                        destinationSize);
}

bool Hr320VideoDecoder::decodeFields(const uint8_t* payload, uint32_t payloadLength, uint32_t firstLength,
                                     int32_t width, int32_t height, uint8_t* planes[3], uint8_t* destination,
                                     uint32_t destinationSize) {
    // Each unit must hold its own header, and the second header must lie inside the payload.
    const uint32_t headerSize = static_cast<uint32_t>(Hr320UnitHeader::Size);
    // decodeVideo has already required 20 bytes of payload, so the unsigned subtraction cannot
    // wrap.
    if (firstLength < headerSize || firstLength > payloadLength - headerSize) {
        return false;
    }
    // A field is width x height / 2; the buffer handed to the decoder holds exactly one field picture, so a
    // larger one is refused instead of spilling past what the deinterlacer reads.
    const int32_t fieldHeight = height / 2;
    // For 704 x 576 a field has 288 lines, 202752 bytes of luma and 304128 bytes with chroma.
    const uint64_t fieldLuma = static_cast<uint64_t>(width) * static_cast<uint64_t>(fieldHeight);
    const uint32_t fieldBytes = static_cast<uint32_t>(std::min<uint64_t>(destinationSize, fieldLuma * 3 / 2));
    // The second plane lies behind the third in memory: for 704 x 576 they start at offsets 253440
    // and 202752.
    const FieldPicture first{destination,
                             destination + fieldLuma + fieldLuma / 4,
                             destination + fieldLuma,
                             width,
                             fieldHeight,
                             width,
                             width / 2,
                             1};
    VideoDeinterlacer* deinterlacer = VideoDeinterlacer::getInstance();
    // The first field must be woven before the second unit is decoded, because both are decoded
    // into destination.
    if (!decodeUnit(_handleA, payload, firstLength, destination, fieldBytes, width) ||
        !deinterlacer->deinterlace(first, _buffers.y(), _buffers.u(), _buffers.v())) {
        return false;
    }
    const uint8_t* secondUnit = payload + firstLength;
    const uint32_t secondLength = Hr320UnitHeader(secondUnit).unitLength();
    // Both lengths come from the unit headers and must add up to the payload exactly; spare bytes
    // at the end are refused too.
    if (firstLength + secondLength != payloadLength) {
        return false;
    }
    // Same memory and line widths as the first; only the flag marks it as the other field.
    FieldPicture second = first;
    second.fieldFlag = 2;
    if (!decodeUnit(_handleB, secondUnit, secondLength, destination, fieldBytes, width) ||
        !deinterlacer->deinterlace(second, _buffers.y(), _buffers.u(), _buffers.v())) {
        return false;
    }
    planes[0] = _buffers.y();
    planes[1] = _buffers.u();
    planes[2] = _buffers.v();
    return true;
}

bool Hr320VideoDecoder::verifyWatermark(const MediaFrame& frame, uint8_t* destination,
                                        uint32_t destinationSize) {
    uint8_t* planes[3];
    if (!decodeVideo(frame, false, planes, destination, destinationSize)) {
        return false;
    }
    if (!frame.isKeyFrame()) {
        return true;
    }
    // The successful decodeVideo has shown that the payload holds a full header. In a two-field
    // frame this is the first field's, so only that unit is examined.
    const Hr320UnitHeader header(frame.payload());
    // The detector reads the unit after its header, and never past the payload.
    const uint32_t unitLength = std::min(header.unitLength(), frame.payloadSize());
    const uint32_t headerSize = static_cast<uint32_t>(Hr320UnitHeader::Size);
    // A unit of 1616 bytes leaves 1596 to examine; a length below the header's 20 gives 0 instead
    // of wrapping.
    const uint32_t markedLength = unitLength > headerSize ? unitLength - headerSize : 0;
    return WM_detect(frame.payload() + headerSize, static_cast<int32_t>(markedLength),
                     header.watermarkStrength()) == MarkVerified;
}
