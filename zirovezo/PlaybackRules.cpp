/*
 * Holds stateless rules for playback: search intervals, the layout for a set of tiles, code
 * translations for the host, and the recognition of covert pictures. The code tables are indexed
 * directly by the incoming code, with a fixed answer for codes outside them. covertMark() builds
 * on isCovertPicture() and reads the extension only of a picture that passed it.
 */
#include "zirovezo/PlaybackRules.h"

#include <algorithm>
#include <cstring>

#include "codec/MediaFrame.h"
#include "platform/com/VariantDate.h"

namespace {

constexpr uint8_t kCovertLargeStart[] = {0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0x00,
                                         0x20, 0x95, 0xA8, 0x14, 0x01, 0x6E, 0x40};
constexpr uint8_t kCovertSmallStart[] = {0x04, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00,
                                         0x00, 0x09, 0x00, 0x00, 0x00, 0x19, 0x01, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x01, 0x67, 0x42, 0xE0, 0x14, 0xDB, 0x05, 0x87, 0xC4};

template <size_t N>
bool pictureIs(const MediaFrame& frame, uint32_t length, uint16_t width, uint16_t height, const uint8_t (&start)[N]) {
    // The exact payload length is checked first; both lengths used exceed their start arrays, so
    // memcmp stays inside the payload.
    return frame.payloadSize() == length && frame.width() == width && frame.height() == height &&
           frame.payload() && std::memcmp(frame.payload(), start, N) == 0;
}

} // namespace

Interval automationInterval(DATE from, DATE to) {
    return Interval(platform::com::fromVariantDate(from), platform::com::fromVariantDate(to));
}

Interval fullSearchRange() {
    return Interval(DateTime(1900, 1, 1, 0, 0, 0, 0), DateTime(2100, 12, 31, 23, 59, 59, 0));
}

int32_t layoutShowing(uint64_t tiles) {
    // The bit counts below are undefined for 0, so an empty mask is answered first.
    if (tiles == 0) return 0;
    const int32_t first = __builtin_ctzll(tiles);
    const int32_t last = 63 - __builtin_clzll(tiles);
    if (first == last) return 0;
    const int32_t span = last - first + 1;
    // Groups start at multiples of their size. Tiles 4 and 5 share the second group of four and
    // give 1; tiles 3 and 4 straddle two groups of four but share the first nine and give 2; tiles
    // 8 and 9 give 3.
    if (span <= 4 && first / 4 == last / 4) return 1;
    if (span <= 9 && first / 9 == last / 9) return 2;
    return 3;
}

int32_t playStopReason(uint32_t reason) {
    static constexpr int32_t kReasons[] = {11, 1, 2, 3, 4, 5, 11, 0, 7};
    return reason < std::size(kReasons) ? kReasons[reason] : 0;
}

int32_t backupResult(int32_t reason) {
    static constexpr int32_t kResults[] = {7, 2, 4, 5, 1, 8, 9};
    // Reasons start at 1, hence the shift: 1 gives 7 and 7 gives 9. Anything outside 1 to 7 gives
    // 5, the same as reason 4.
    return reason >= 1 && reason <= 7 ? kResults[reason - 1] : 5;
}

int32_t playTypeOfKind(uint32_t kind) {
    return kind == 2 ? 1 : kind == 3 ? 2 : 0;
}

bool isCovertPicture(const MediaFrame& frame) {
    return frame.isKeyFrame() &&
           (pictureIs(frame, 2802, 1280, 720, kCovertLargeStart) || pictureIs(frame, 331, 352, 240, kCovertSmallStart));
}

std::optional<uint32_t> covertMark(const MediaFrame& frame) {
    if (!isCovertPicture(frame)) return 0u;
    uint16_t length = 0;
    const uint8_t* value = nullptr;
    if (!frame.findExtension(CovertTag, length, value)) return 0u;
    // A record without a value.
    if (!value) return std::nullopt;
    uint32_t mark = 0;
    // The first byte is the lowest: the bytes 01 02 give 0x0201, or 513. Shorter values leave the
    // upper bytes 0.
    for (uint16_t i = 0; i < std::min<uint16_t>(length, 4); ++i) mark |= uint32_t{value[i]} << (8 * i);
    return mark;
}
