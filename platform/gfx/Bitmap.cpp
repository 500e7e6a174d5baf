/*
 * Brings every picture it is constructed from to premultiplied ARGB, so that drawing meets one
 * pixel layout; a failed load stays a null image.
 */
#include "platform/gfx/Bitmap.h"

#include <QString>

namespace platform::gfx {

Bitmap::Bitmap(int32_t width, int32_t height) : _image(width, height, QImage::Format_ARGB32_Premultiplied) {
    _image.fill(Qt::transparent);
}

Bitmap::Bitmap(QImage image) : _image(std::move(image)) {
    if (!_image.isNull() && _image.format() != QImage::Format_ARGB32_Premultiplied) {
        _image = _image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
}

Bitmap Bitmap::fromFile(const std::string& path) { return Bitmap(QImage(QString::fromStdString(path))); }

ARGB Bitmap::getPixel(int32_t x, int32_t y) const {
    // A null image has size 0 by 0, so this also answers for it.
    if (x < 0 || y < 0 || x >= getWidth() || y >= getHeight()) {
        return 0;
    }
    return static_cast<ARGB>(_image.pixelColor(x, y).rgba());
}

} // namespace platform::gfx
