/*
 * Finds a picture size in a fixed table, and derives from its code whether the size counts as 4:3
 * and which pixel shape shows it that way.
 */
#include "backup/PictureSizeCode.h"

#include <numeric>

namespace {
struct SizeCode {
    int32_t width;
    int32_t height; // 0: any
    // A second accepted height; rows with a single height repeat it here.
    int32_t otherHeight;
    int32_t code;
};

constexpr SizeCode kCodes[] = {
    {1920, 0, 0, 0},     {1280, 0, 0, 1},     {704, 480, 576, 2},  {704, 240, 288, 3},  {352, 240, 288, 4},
    {176, 120, 144, 5},  {944, 480, 576, 6},  {944, 240, 288, 7},  {472, 240, 288, 8},  {236, 120, 144, 9},
    {960, 540, 540, 10}, {480, 270, 270, 11}, {640, 360, 360, 12}, {320, 176, 176, 13},
};
} // namespace

int32_t pictureSizeCode(int32_t width, int32_t height) {
    for (const SizeCode& entry : kCodes) {
        if (entry.width == width &&
            (entry.height == 0 || entry.height == height || entry.otherHeight == height)) {
            return entry.code;
        }
    }
    return -1;
}

bool isFourByThreeSize(int32_t width, int32_t height) {
    const int32_t code = pictureSizeCode(width, height);
    return code >= 2 && code <= 9;
}

PixelAspect pixelAspectOf(int32_t width, int32_t height) {
    if (!isFourByThreeSize(width, height)) {
        return {};
    }
    // 704x480 gives 4 * 480 = 1920 and 3 * 704 = 2112, divided by 192: 10:11. Sizes outside codes
    // 2 to 9 have returned already, so neither product is zero.
    const auto horizontal = static_cast<uint32_t>(4 * height);
    const auto vertical = static_cast<uint32_t>(3 * width);
    const uint32_t divisor = std::gcd(horizontal, vertical);
    return {horizontal / divisor, vertical / divisor};
}
