/*
 * Cuts colour strips into equal images and draws them by index. addMasked() turns the mask colour
 * into real alpha while cutting, so draw() needs no mask and leaves the blending to the painter.
 * Images are appended at the end, so indices handed out earlier stay valid.
 */
#include "platform/gfx/ImageList.h"

#include <QPainter>

#include "platform/gfx/DC.h"

namespace platform::gfx {
namespace {
// getImage() answers by reference, so the null image has to outlive the call.
const QImage kNoImage;
}

ImageList::ImageList(int32_t cx, int32_t cy, int32_t initial) : _size(cx, cy) {
    if (initial > 0) {
        _images.reserve(static_cast<size_t>(initial));
    }
}

int32_t ImageList::addMasked(const QImage& strip, COLORREF mask) {
    if (strip.isNull() || _size.cx <= 0 || _size.cy <= 0) {
        return -1;
    }
    // The list keeps colour only; the mask colour stands for transparency.
    const QImage colour = strip.convertToFormat(QImage::Format_RGB32);
    // qRgb() sets the top byte to 0xFF; it is cleared here as it is for each pixel compared below.
    const QRgb maskPixel = qRgb(getRValue(mask), getGValue(mask), getBValue(mask)) & 0x00FFFFFFu;
    const int32_t first = getImageCount();
    // With 16-pixel images a 50-pixel strip is cut at 0, 16 and 32.
    for (int32_t left = 0; left + _size.cx <= colour.width(); left += _size.cx) {
        QImage image(_size.cx, _size.cy, QImage::Format_ARGB32);
        if (image.isNull()) {
            break; // the picture could not be allocated
        }
        image.fill(Qt::transparent);
        // A strip lower than the list's images leaves their remaining rows transparent.
        for (int32_t y = 0; y < _size.cy && y < colour.height(); ++y) {
            const auto* source = reinterpret_cast<const QRgb*>(colour.constScanLine(y)) + left;
            auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int32_t x = 0; x < _size.cx; ++x) {
                const QRgb pixel = source[x] & 0x00FFFFFFu;
                target[x] = pixel == maskPixel ? 0u : (pixel | 0xFF000000u);
            }
        }
        _images.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return getImageCount() > first ? first : -1;
}

const QImage& ImageList::getImage(int32_t index) const {
    return index >= 0 && index < getImageCount() ? _images[static_cast<size_t>(index)] : kNoImage;
}

void ImageList::draw(CDC& dc, int32_t index, CPoint at) const {
    if (index >= 0 && index < getImageCount()) {
        dc.painter().drawImage(QPoint(at.x, at.y), _images[static_cast<size_t>(index)]);
    }
}

} // namespace platform::gfx
