/*
 * Shows the first it finds of the theme's image, a picture set by the owner and a plain coloured
 * field. A picture set while the theme image exists is kept but not drawn.
 */
#include "uikit/ImageBox.h"

using namespace platform::ui;

void ImageBox::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                      const LnfAttributes& attributes) {
    _attributes = attributes;
    if (const Bitmap* image = _attributes.getImage(0)) {
        width = image->getWidth();
        height = image->getHeight();
    }
    CWnd::create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(CPoint(x, y), CSize(width, height)), parent,
                 id);
}

void ImageBox::setImage(const Bitmap* picture) {
    _picture.reset();
    if (picture) {
        // copy() duplicates the pixels, so later changes to the caller's picture do not show here.
        _picture = std::make_unique<Bitmap>(picture->image().copy());
    }
    // A picture may be set before create; there is no window to repaint then.
    if (getSafeHwnd()) {
        invalidate(false);
    }
}

void ImageBox::paint(CDC* dc) {
    const CRect client = getClientRect();
    if (const Bitmap* image = _attributes.getImage(0)) {
        drawStateImage(*dc, image, client);
        return;
    }
    if (_picture) {
        drawStateImage(*dc, _picture.get(), client);
    } else {
        dc->fillRect(client, _attributes.getColor(1));
    }
    drawOutline(*dc, client.left, client.top, client.width() - 1, client.height() - 1,
                _attributes.getColor(2));
}
