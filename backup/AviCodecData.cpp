/*
 * Settles the codec first, then splits the frame into NAL units and copies out the matching ones,
 * so one frame is enough to describe the stream.
 */
#include "backup/AviCodecData.h"

#include "backup/Mp4FrameUnits.h"
#include "codec/CodecCodes.h"
#include "codec/MediaFrame.h"

namespace {
// H.264 keeps the unit type in the low five bits, so 0x67 gives 7; H.265 keeps it in bits 1 to 6,
// so 0x40 gives 32.
bool isParameterSet(uint32_t codec, uint8_t header) {
    if (codec == CodecCodes::CodecH264) {
        const int type = header & 0x1F;
        return type == 7 || type == 8;
    }
    const int type = (header >> 1) & 0x3F;
    return type >= 32 && type <= 34;
}
} // namespace

std::vector<uint8_t> aviCodecData(const MediaFrame& frame) {
    std::vector<uint8_t> data;
    CodecInfo codes;
    const uint32_t codec = frame.codecInfo(codes) ? codes.codec() : 0;
    if (codec != CodecCodes::CodecH264 && codec != CodecCodes::CodecH265) {
        return data;
    }
    std::vector<NalUnit> units;
    if (!mp4FrameUnits(frame, units)) {
        return data;
    }
    static constexpr uint8_t kStartCode[] = {0, 0, 0, 1};
    for (const NalUnit& unit : units) {
        // The size is tested first, as an empty unit has no header byte to read.
        if (unit.size > 0 && isParameterSet(codec, unit.data[0])) {
            data.insert(data.end(), kStartCode, kStartCode + sizeof kStartCode);
            data.insert(data.end(), unit.data, unit.data + unit.size);
        }
    }
    return data;
}
