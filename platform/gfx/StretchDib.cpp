/*
 * Stretches by lookup instead of blending: the source part is clipped, the byte offset of each
 * visible column is worked out once, and each destination row then copies three bytes per pixel
 * from the source row it falls on. Rows count from the bottom in the source and from the top in
 * the destination.
 */
#include "platform/gfx/StretchDib.h"

#include <algorithm>
#include <vector>

namespace platform::gfx {

void stretchDibBits(QImage& dest, const CRect& destRect, const uint8_t* bits, int32_t bitsWidth, int32_t bitsHeight,
                    int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceRows) {
    // The source part, top-down: its first row is the one furthest from the bottom.
    const int32_t left = std::max(sourceX, 0);
    const int32_t right = std::min(sourceX + sourceWidth, bitsWidth);
    const int32_t bottomRow = std::max(sourceY, 0);
    const int32_t topRow = std::min(sourceY + sourceRows, bitsHeight);
    const CRect clipped = destRect.intersect(CRect(0, 0, dest.width(), dest.height()));
    if (!bits || right <= left || topRow <= bottomRow || clipped.isEmpty() || destRect.isEmpty()) {
        return;
    }
    // 64-bit, as the products below can pass the 32-bit range.
    const int64_t partWidth = right - left;
    const int64_t partRows = topRow - bottomRow;
    std::vector<int32_t> columns(static_cast<size_t>(clipped.width()));
    // Shares are taken of the whole rect, so clipping it does not change the scale. For a 4-wide
    // part on an 8-wide rect, offset 5 gives column 2, byte 6 when left is 0.
    for (int32_t x = clipped.left; x < clipped.right; ++x) {
        columns[static_cast<size_t>(x - clipped.left)] =
            (left + static_cast<int32_t>((x - destRect.left) * partWidth / destRect.width())) * 3;
    }
    const size_t stride = static_cast<size_t>(bitsWidth) * 3;
    for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
        // Dest row 0 of the rect shows the top row of the part.
        const int32_t fromTop = static_cast<int32_t>((y - destRect.top) * partRows / destRect.height());
        // With topRow 10, a fromTop of 2 reads row 7.
        const uint8_t* row = bits + static_cast<size_t>(topRow - 1 - fromTop) * stride;
        uint8_t* to = dest.scanLine(y) + static_cast<size_t>(clipped.left) * 3;
        for (const int32_t column : columns) {
            to[0] = row[column];
            to[1] = row[column + 1];
            to[2] = row[column + 2];
            to += 3;
        }
    }
}

} // namespace platform::gfx
