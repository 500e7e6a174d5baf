/*
 * Draws a bitmap at its own size; when hidden, it passes a null image and leaves the effect to the
 * back-end.
 */
#include "zirovezo/screen/IconOSD.h"

#include "zirovezo/screen/DrawingContext.h"

void IconOSD::setImage(const platform::gfx::Bitmap* image, platform::gfx::ARGB colorKey) {
    _image = image;
    _colorKey = colorKey;
    // A null image keeps the rect's last size.
    if (image) {
        _rect.width = image->getWidth();
        _rect.height = image->getHeight();
    }
}

void IconOSD::draw(DrawingContext& context) {
    context.drawImage(_rect, isVisible() ? _image : nullptr, _colorKey, DrawingContext::AlphaOpaque);
}
