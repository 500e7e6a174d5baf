/*
 * Finds the H.264 units inside a frame's payload, whose layout depends on the chip that encoded
 * it. mp4FrameUnits chooses between a table of slice sizes, a unit behind its own header, and
 * plain data divided at start codes. Units point into the payload, so the frame must outlive them.
 * False means that the payload does not fit its layout and the frame is to be dropped.
 */
#include "backup/Mp4FrameUnits.h"

#include <cstring>

#include "basekit/DebugOutput.h"
#include "codec/CodecCodes.h"
#include "codec/MediaFrame.h"
#include "codec/hr320/Hr320UnitHeader.h"

namespace {
constexpr uint32_t kMaxSlices = 256;
constexpr uint32_t kStartCode = 4;

uint32_t nativeWord(const uint8_t* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

bool isSlice(const NalUnit& unit) {
    // The low five bits hold the unit type: 0x65 gives 5, a slice of a key picture, while 0x67
    // gives 7, a parameter set.
    const int type = unit.data[0] & 0x1F;
    return type == 1 || type == 5;
}

// The payload begins with a count and that many sizes, followed by the slices, each with a 4-byte
// start code included in its size. For sizes 104 and 54 the data begins at 12, and the units are
// 100 bytes at 16 and 50 bytes at 120.
bool sliceTableUnits(const uint8_t* data, uint32_t length, bool chip3510, std::vector<NalUnit>& units) {
    if (length < 4) {
        debugPrintln("MP4BackupAgent: frame of %u bytes has no slice table, dropped", length);
        return false;
    }
    const uint32_t count = nativeWord(data);
    // The 64-bit arithmetic keeps a huge count from wrapping round to a small table size.
    if (count > kMaxSlices || 4 + 4ull * count > length) {
        debugPrintln("MP4BackupAgent: slice table of %u sizes does not fit %u bytes, dropped", count, length);
        return false;
    }
    uint64_t at = 4 + 4ull * count;
    bool sliceTaken = false;
    std::vector<NalUnit> found;
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t size = nativeWord(data + 4 + 4 * n);
        // A slice must be longer than its start code, so every unit has at least the one byte that
        // isSlice reads.
        if (size <= kStartCode || at + size > length) {
            debugPrintln("MP4BackupAgent: slice %u of %u bytes does not fit the frame, dropped", n, size);
            return false;
        }
        const NalUnit unit{data + at + kStartCode, size - kStartCode};
        at += size;
        // The slice data's first bit set: its first macroblock is 0, the second field begins.
        if (chip3510 && sliceTaken && isSlice(unit) && unit.size > 1 && (unit.data[1] & 0x80)) {
            // Only the first field is kept; the sizes after this one are not checked.
            break;
        }
        sliceTaken = sliceTaken || isSlice(unit);
        found.push_back(unit);
    }
    // Added only now, so a frame refused halfway leaves the caller's list untouched.
    units.insert(units.end(), found.begin(), found.end());
    return true;
}
} // namespace

bool mp4FrameUnits(const MediaFrame& frame, std::vector<NalUnit>& units) {
    using C = CodecCodes;
    const uint8_t* data = frame.payload();
    const uint32_t length = frame.payloadSize();
    CodecInfo codes;
    const bool hasCodes = frame.codecInfo(codes);
    const uint32_t chip = codes.model();
    // Without codec information chip means nothing, so that test comes first and the frame is read
    // as one from Model3510. The four chips excluded here deliver plain start-code data.
    if (!hasCodes || (codes.vendor() == C::VendorHiSi && chip != C::Model3531 && chip != C::Model353a &&
                      chip != C::Model3521 && chip != C::Model352d)) {
        return sliceTableUnits(data, length, !hasCodes || chip == C::Model3510, units);
    }
    if (chip == C::ModelI320) {
        if (length < Hr320UnitHeader::Size) {
            debugPrintln("MP4BackupAgent: frame of %u bytes has no unit header, dropped", length);
            return false;
        }
        const uint32_t total = Hr320UnitHeader(data).unitLength();
        // The stated length includes the header. The lower bound keeps the subtraction below from
        // wrapping, the upper one keeps the search inside the payload; bytes after the unit are
        // ignored.
        if (total < Hr320UnitHeader::Size || total > length) {
            debugPrintln("MP4BackupAgent: unit of %u bytes does not fit %u bytes, dropped", total, length);
            return false;
        }
        // Start codes are looked for in the whole unit: a long unit in front of the picture would hide it.
        const uint32_t unitData = total - Hr320UnitHeader::Size;
        splitNalUnits(data + Hr320UnitHeader::Size, unitData, unitData, units);
        return true;
    }
    splitNalUnits(data, length, length, units);
    return true;
}
