#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"

namespace platform::gfx {

class CDC;

// A row of equally sized images with a mask (the system's masked image list, 24-bit colour): images are
// cut from strips, and pixels of the mask colour become transparent.
class ImageList {
public:
    // Images of cx by cy pixels; room for `initial` images is reserved.
    ImageList(int32_t cx, int32_t cy, int32_t initial);

    // Cuts the strip into images of the list's width, left to right (a part narrower than one image is
    // dropped), makes the mask colour transparent and appends them. Answers the index of the first image
    // added, or -1 when none fits.
    int32_t addMasked(const QImage& strip, COLORREF mask);

    int32_t getImageCount() const { return static_cast<int32_t>(_images.size()); }
    CSize getImageSize() const { return _size; }
    // The image of an index; a null image for an index out of range.
    const QImage& getImage(int32_t index) const;
    // Draws the image of an index at its own size; nothing for an index out of range.
    void draw(CDC& dc, int32_t index, CPoint at) const;

private:
    CSize _size;
    std::vector<QImage> _images;
};

} // namespace platform::gfx
