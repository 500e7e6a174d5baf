#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "platform/gfx/Geometry.h"

struct SwsContext;

namespace platform::gfx {

// Scales and converts 4:2:0 pictures into 32-bit pixels (two-tap bilinear, the scaler's fast filter), with
// a few contexts by size kept, most recent first: the tiles of one layout share a few sizes. One user at a
// time; users that scale at once each have their own.
class PictureScaler {
public:
    PictureScaler() = default;
    PictureScaler(const PictureScaler&) = delete;
    PictureScaler& operator=(const PictureScaler&) = delete;
    ~PictureScaler();

    // Scales the source rect of the planes (Y, U, V with their strides) onto the dest rect of the pixels at
    // bits, rows stride bytes apart, and nowhere else. The rects are clipped already. An odd width is
    // scaled one column wider and shown without that column. False when no context can be had.
    bool scale(uint8_t* bits, size_t stride, const CRect& dest, const uint8_t* const planes[3],
               const int32_t strides[3], const CRect& source);
    // The width a picture of the given width is scaled to: the next even one.
    static int32_t evenWidth(int32_t width) { return width + (width & 1); }

private:
    SwsContext* context(int32_t sourceWidth, int32_t sourceHeight, int32_t destWidth, int32_t destHeight);

    struct Entry {
        int32_t sourceWidth, sourceHeight, destWidth, destHeight;
        SwsContext* context;
    };
    std::vector<Entry> _contexts;
    QImage _scratch; // an odd-width picture, scaled one column wider
};

} // namespace platform::gfx
