/*
 * Decodes frames whose payload is a slice count, a table of four bytes per slice and an H.264 byte
 * stream. decodeVideo cuts the stream with H264UnitScanner, feeds the units one by one to the
 * kit's decoder and stops at the first finished picture. Whole pictures are shown directly, while
 * wide fields are joined by weave() in buffers this object owns.
 */
#include "codec/hi3511/Hi3511VideoDecoder.h"

#include "basekit/ByteOrder.h"
#include "codec/MediaFrame.h"
#include "codec/VideoDeinterlacer.h"
#include "codec/hi3511/H264UnitScanner.h"
#include "codec/hi3511/Hi3511VideoDecoderException.h"
#include "platform/chipkit/H264DecoderKit.h"

namespace kit = platform::chipkit;

namespace {
constexpr const char* Source = "codec\\hi3511\\Hi3511Decoder";
constexpr int32_t LittleEndian = 2;
// Macroblocks are 16 pixels wide and high, so 45 x 36 of them make 720 x 576.
constexpr uint32_t WidthInMacroblocks = 45;
constexpr uint32_t HeightInMacroblocks = 36;
constexpr uint32_t WorkMode = 0x31;
// Units of this size or smaller are not decoded.
constexpr uint32_t LeastUnit = 4;
constexpr kit::H264DecoderAttributes Attributes{
    0, 0, WidthInMacroblocks, HeightInMacroblocks, 4, WorkMode, nullptr, 0};
} // namespace

Mutex& Hi3511VideoDecoder::familyMutex() {
    // One mutex for all decoders of this class. A local static is built at the first call, so it
    // exists by the time a constructor hands it to the base class.
    static Mutex mutex;
    return mutex;
}

Hi3511VideoDecoder::Hi3511VideoDecoder() : H264KitVideoDecoder(familyMutex(), Attributes) {}

void Hi3511VideoDecoder::init() {
    if (!create()) {
        throw Hi3511VideoDecoderException(Source, 96, __PRETTY_FUNCTION__, 0, "Failed to create decoder.");
    }
}

bool Hi3511VideoDecoder::weave(const kit::H264Picture& field) {
    const int32_t width = static_cast<int32_t>(field.width);
    const int32_t height = static_cast<int32_t>(field.height);
    // A field has half of the picture's lines, so the woven picture needs twice its height: 288
    // lines make 576.
    if (!PictureBuffers::fits(width, 2 * height)) {
        return false;
    }
    if (!_buffers) {
        // Made at the first field to be woven and kept, since the second field is added in a later
        // call and the planes given to the caller point into it.
        _buffers = std::make_unique<PictureBuffers>();
    }
    const FieldPicture picture{field.y,
                               field.u,
                               field.v,
                               width,
                               height,
                               static_cast<int32_t>(field.lumaStride),
                               static_cast<int32_t>(field.chromaStride),
                               field.fieldFlag};
    return VideoDeinterlacer::getInstance()->deinterlace(picture, _buffers->y(), _buffers->u(),
                                                         _buffers->v());
}

bool Hi3511VideoDecoder::decodeVideo(const MediaFrame& frame, bool keepOnKeyFrame, uint8_t* planes[3],
                                     uint8_t* /*destination*/, uint32_t /*destinationSize*/) {
    const int32_t width = frame.width();
    const int32_t height = frame.height();
    const uint32_t payloadLength = frame.payloadSize();
    // The kit's pictures are at most the opened size, and the caller reads one of the frame's size.
    if (!PictureBuffers::fits(width, height) || !readable(frame, payloadLength) || payloadLength < 4) {
        return false;
    }
    prepare(frame, keepOnKeyFrame);
    const uint8_t* payload = frame.payload();
    const uint32_t slices = byteorder::load<uint32_t>(payload, LittleEndian);
    // The count is bounded first because 4 + 4 * slices wraps round in 32 bits: a count of
    // 0x40000000 would give 4 and pass the length test.
    if (slices > MaxSlices || 4 + 4 * slices > payloadLength) {
        return false;
    }
    // The table's entries are skipped, as the units are found by their start codes. With 2 slices
    // the stream begins at byte 12.
    const uint8_t* data = payload + 4 + 4 * slices;
    uint32_t remaining = payloadLength - 4 - 4 * slices;
    while (remaining > LeastUnit) {
        // Never 0, because the first start code found only marks the unit and a later one ends it;
        // so the loop comes to an end.
        const uint32_t unit = H264UnitScanner::nextUnitLength(data, remaining);
        kit::H264Picture picture{};
        const int32_t code = kit::h264DecoderDecode(decoder(), data, unit, frame.timeStamp(), &picture);
        // Moves on before the result is looked at, so that the continue below goes to the next
        // unit.
        data += unit;
        remaining -= unit;
        if (code == kit::H264NoPicture) {
            continue;
        }
        if (code != kit::H264DecodeOk) {
            throw Hi3511VideoDecoderException(Source, 180, __PRETTY_FUNCTION__, code);
        }
        if (picture.fieldFlag == 0) {
            if (picture.width < static_cast<uint32_t>(width) ||
                picture.height < static_cast<uint32_t>(height)) {
                return false;
            }
            showPicture(picture, planes);
            return true;
        }
        if (picture.width >= static_cast<uint32_t>(WeaveWidth)) {
            // A first field only fills the buffers and the loop goes on; the planes are handed out
            // once the field with flag 2 has been woven in.
            if (!weave(picture)) {
                return false;
            }
            if (picture.fieldFlag == 2) {
                planes[0] = _buffers->y();
                planes[1] = _buffers->u();
                planes[2] = _buffers->v();
                return true;
            }
        } else if (picture.fieldFlag == 2) {
            // Fields narrower than WeaveWidth are not joined: the one with flag 2 is shown by
            // itself and the other is passed over.
            showPicture(picture, planes);
            return true;
        }
    }
    // The units ran out before a picture was finished, for instance after a first field without
    // its second.
    return false;
}
