/*
 * Decides from the headers alone whether a JPEG has the accepted form; no picture data is decoded.
 * After the start-of-image check it walks the markers, jumps over known segments by their length,
 * and lets the first baseline frame header decide. Reaching the end without one means refusal.
 */
#include "backup/JpegCheck.h"

#include "basekit/DebugOutput.h"

namespace {
constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kBaselineFrame = 0xC0;
// The last byte of a baseline frame header with three components, counted from its 0xFF.
constexpr size_t kFrameHeaderEnd = 17;

uint32_t bigEndian16(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 8 | bytes[1];
}

// Segments passed over by their length: tables, application data and comments.
bool isSkippedSegment(uint8_t marker) {
    return marker == 0xC4 || marker == 0xDB || (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

// The caller must have made sure that the bytes up to frame[17] exist. Height comes before width
// in the header, and bytes 11, 14 and 17 hold the components' sampling factors, horizontal in the
// high four bits.
bool isAcceptableFrame(const uint8_t* frame, uint32_t maxWidth, uint32_t maxHeight) {
    const uint32_t height = bigEndian16(frame + 5);
    const uint32_t width = bigEndian16(frame + 7);
    return width <= maxWidth && height <= maxHeight && frame[9] == 3 && frame[11] == 0x22 &&
           frame[14] == 0x11 && frame[17] == 0x11;
}
} // namespace

bool isAcceptableJpeg(const uint8_t* data, size_t length, uint32_t maxWidth, uint32_t maxHeight) {
    if (length < 2 || data[0] != kMarker || data[1] != kStartOfImage) {
        debugPrintln("NO JFIF HEADER");
        return false;
    }
    size_t at = 2;
    while (at + 1 < length) {
        if (data[at] != kMarker) {
            ++at;
            continue;
        }
        const uint8_t marker = data[at + 1];
        if (marker == kBaselineFrame) {
            return at + kFrameHeaderEnd < length && isAcceptableFrame(data + at, maxWidth, maxHeight);
        }
        if (isSkippedSegment(marker)) {
            if (at + 3 >= length) {
                return false;
            }
            // The stored length counts its own two bytes but not the marker's. A table at 2 with
            // length 67 leads on to 71; even a length of 0 advances by 2, so the loop ends.
            at += 2 + bigEndian16(data + at + 2);
        } else {
            // One byte only, so that in a run of 0xFF fill bytes the last one is still paired with
            // the marker code after it.
            ++at;
        }
    }
    return false;
}
