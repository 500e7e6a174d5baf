#include "Motion.h"

#include <algorithm>
#include <cstring>

namespace marlin {

namespace {

void interpolate(uint8_t* d, int ds, const uint8_t* s, int ss, int w, int h, int halfX, int halfY,
                 int roundingType) {
    if (!halfX && !halfY) {
        copyBlock(d, ds, s, ss, w, h);
    } else if (halfX && !halfY) {
        int r = 1 - roundingType;
        for (int y = 0; y < h; ++y, d += ds, s += ss)
            for (int x = 0; x < w; ++x)
                d[x] = uint8_t((s[x] + s[x + 1] + r) >> 1);
    } else if (!halfX) {
        int r = 1 - roundingType;
        for (int y = 0; y < h; ++y, d += ds, s += ss)
            for (int x = 0; x < w; ++x)
                d[x] = uint8_t((s[x] + s[x + ss] + r) >> 1);
    } else {
        int r = 2 - roundingType;
        for (int y = 0; y < h; ++y, d += ds, s += ss)
            for (int x = 0; x < w; ++x)
                d[x] = uint8_t((s[x] + s[x + 1] + s[x + ss] + s[x + ss + 1] + r) >> 2);
    }
}

} // namespace

void predictBlock(uint8_t* destination, int destinationStride, const Plane& reference, int x, int y, int vx,
                  int vy, int w, int h, int roundingType) {
    // Beyond the edge every column (row) of the border equals the edge one, so a block wholly outside
    // reads the same as one just outside.
    int fx = std::clamp(x + (vx >> 1), -(w + 1), reference.width);
    int fy = std::clamp(y + (vy >> 1), -(h + 1), reference.height);
    const uint8_t* source = reference.data + fy * reference.stride + fx;
    interpolate(destination, destinationStride, source, reference.stride, w, h, vx & 1, vy & 1, roundingType);
}

void predictField(uint8_t* destination, int destinationStride, const Plane& reference, int referenceField,
                  int x, int y, int vx, int vy, int w, int h, int roundingType) {
    // A field is a plane of every second row; y and h count field rows.
    Plane field = {reference.data + referenceField * reference.stride, reference.stride * 2, reference.width,
                   (reference.height + 1 - referenceField) / 2};
    int fx = std::clamp(x + (vx >> 1), -(w + 1), field.width);
    int fy = std::clamp(y + (vy >> 1), -(h + 1), field.height);
    const uint8_t* source = field.data + fy * field.stride + fx;
    interpolate(destination, destinationStride, source, field.stride, w, h, vx & 1, vy & 1, roundingType);
}

void averageInto(uint8_t* destination, int destinationStride, const uint8_t* other, int otherStride, int w,
                 int h) {
    for (int y = 0; y < h; ++y, destination += destinationStride, other += otherStride)
        for (int x = 0; x < w; ++x)
            destination[x] = uint8_t((destination[x] + other[x] + 1) >> 1);
}

void copyBlock(uint8_t* destination, int destinationStride, const uint8_t* source, int sourceStride, int w,
               int h) {
    for (int y = 0; y < h; ++y, destination += destinationStride, source += sourceStride)
        std::memcpy(destination, source, std::size_t(w));
}

void extendBorders(Picture& picture) {
    for (int p = 0; p < 3; ++p) {
        Plane& plane = picture.plane[p];
        int border = p == 0 ? kLumaBorder : kChromaBorder;
        for (int y = 0; y < plane.height; ++y) {
            uint8_t* row = plane.data + y * plane.stride;
            std::memset(row - border, row[0], std::size_t(border));
            std::memset(row + plane.width, row[plane.width - 1], std::size_t(border));
        }
        const uint8_t* top = plane.data - border;
        const uint8_t* bottom = plane.data + (plane.height - 1) * plane.stride - border;
        std::size_t span = std::size_t(plane.width + 2 * border);
        for (int y = 1; y <= border; ++y) {
            std::memcpy(plane.data - y * plane.stride - border, top, span);
            std::memcpy(plane.data + (plane.height - 1 + y) * plane.stride - border, bottom, span);
        }
    }
}

} // namespace marlin
