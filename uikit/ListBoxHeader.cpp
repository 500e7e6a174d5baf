/*
 * Replaces the painting of a list's own header with themed images and captions. The constructor
 * hooks paint into the list, setAttributes supplies the look and sets the height through layout,
 * and paint reads column places and texts from the list each time, so no column data is kept here.
 */
#include "uikit/ListBoxHeader.h"

#include "platform/ui/ListViewSupport.h"

using namespace platform::ui;

ListBoxHeader::ListBoxHeader(CListCtrl& list) : _list(list) {
    setHeaderPaint(list, [this](CDC& dc) { paint(dc); });
}

void ListBoxHeader::setAttributes(const LnfAttributes& attributes) {
    _attributes = attributes;
    _textAlignment = 0;
    _lineAlignment = 1;
    layout();
    if (_list.isWindowVisible()) {
        redrawHeader(_list);
    }
}

void ListBoxHeader::layout() {
    // Without a left image the header keeps its present height.
    if (const Bitmap* left = _attributes.getImage(0)) {
        setHeaderHeight(_list, left->getHeight());
    }
}

void ListBoxHeader::paint(CDC& screen) {
    const CRect header = getHeaderRect(_list);
    const int32_t width = header.width();
    const int32_t height = header.height();
    // Everything is composed off screen and copied in one step at the end, which avoids flicker.
    platform::gfx::MemoryDC dc(width, height);
    auto blit = [&dc](const Bitmap* image, const CRect& rect) {
        if (image && image->lastStatusOk()) {
            dc.blitImage(*image, rect);
        }
    };
    // The body goes first across the full width, so the end images cover it.
    blit(_attributes.getImage(2), CRect(0, 0, width, height));
    if (const Bitmap* left = _attributes.getImage(0)) {
        blit(left, CRect(0, 0, left->getWidth(), height));
    }
    if (const Bitmap* right = _attributes.getImage(1)) {
        blit(right, CRect(CPoint(width - right->getWidth(), 0), CSize(right->getWidth(), height)));
    }
    const Bitmap* divider = _attributes.getImage(3);
    const ARGB color = _list.isWindowEnabled() ? _attributes.getColor(5) : 0xFF808080u;
    for (int32_t item = 0; item < getHeaderItemCount(_list); ++item) {
        const CRect rect = getHeaderItemRect(_list, item);
        if (divider) {
            // Starts at the column's right edge and so lies over the beginning of the next column.
            blit(divider, CRect(CPoint(rect.right, 0), CSize(divider->getWidth(), rect.height())));
        }
        const std::wstring text = getHeaderItemText(_list, item);
        // A column 100 wide and 24 high at left 50 gives a caption area at 54, 2 of 96 by 20.
        // Columns of 4 pixels or less get no caption.
        const CRect textRect(CPoint(rect.left + 4, rect.top + 2), CSize(rect.width() - 4, rect.height() - 4));
        if (!text.empty() && textRect.width() > 0) {
            drawControlText(dc, text, textRect, color, _attributes.getFont(4), _textAlignment,
                            _lineAlignment);
        }
    }
    screen.bitBlt(CRect(0, 0, width, height), dc.image(), CPoint(0, 0));
}
