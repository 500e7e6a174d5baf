/*
 * Maps the chip code in a frame's codec information to an audio sample rate, with 8000 Hz as the
 * fallback.
 */
#include "protocol/playback/PlaybackSampleRate.h"

#include <cstring>

#include "codec/MediaFrame.h"

namespace {
constexpr uint32_t kNarrowRate = 8000;
constexpr uint32_t kWideRate = 16000;
constexpr uint32_t kSuperWideRate = 32000;

// Compares the code's four bytes in memory order, first character at the lowest address; text must
// hold at least four characters.
bool isChip(uint32_t code, const char* text) {
    return std::memcmp(&code, text, sizeof code) == 0;
}
} // namespace

uint32_t playbackSampleRate(const MediaFrame& frame, int32_t cameraCount) {
    CodecInfo codes;
    if (!frame.codecInfo(codes)) {
        return kNarrowRate;
    }
    const uint32_t chip = codes.model();
    if (isChip(chip, "816x")) {
        return kWideRate;
    }
    if (isChip(chip, "3531") || isChip(chip, "353a") || isChip(chip, "353d")) {
        return cameraCount == 2 ? kSuperWideRate : kWideRate;
    }
    return kNarrowRate;
}
