/*
 * A check box drawn from two sets of four images, 0 to 3 unchecked and 4 to 7 checked, with its
 * caption to the right of the box. windowProc keeps the hover and pressed flags that paint turns
 * into an image and a text colour. A press and a release with no leaving in between flip the check
 * and tell the parent, whereas setChecked only repaints.
 */
#include "uikit/ImageCheckBox.h"

using namespace platform::ui;

bool ImageCheckBox::registerWindowClass() {
    return WindowClasses::registerClass(kClassName, L"BUTTON");
}

ImageCheckBox::ImageCheckBox() {
    _doubleClicks = false;
}

void ImageCheckBox::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                           const LnfAttributes& attributes) {
    _attributes = attributes;
    // Each set is completed from its own first image, so a checked box does not fall back to an
    // unchecked picture.
    for (const int32_t base : {0, 4}) {
        if (const Bitmap* normal = _attributes.getImage(base)) {
            for (int32_t key = base + 1; key <= base + 3; ++key) {
                if (!_attributes.getImage(key)) {
                    _attributes.stateImages[key] = normal;
                }
            }
        }
    }
    _width = width;
    _height = height;
    if (const Bitmap* box = _attributes.getImage(0)) {
        const int32_t w = box->getWidth();
        const int32_t h = box->getHeight();
        // Centres the box vertically and leaves the caption the rest after a gap of 2. For a
        // control of 200 by 20 and a box of 14 by 14, the box lies at y 3 and the text starts at x
        // 16 with width 184.
        _imageRect = CRect(CPoint(0, (height - h) / 2), CSize(w, h));
        _textRect = CRect(CPoint(w + 2, 0), CSize(width - w - 2, height));
    }
    createControlWindow(kClassName, WS_CHILD | WS_VISIBLE, CRect(CPoint(x, y), CSize(width, height)), parent,
                        id);
}

void ImageCheckBox::setText(const wchar_t* text) {
    _text = text ? text : L"";
    changed();
}

void ImageCheckBox::setFont(const Font* font) {
    _attributes.fonts[13] = font;
    changed();
}

void ImageCheckBox::setTextAlignment(int32_t alignment, int32_t lineAlignment) {
    _textAlignment = alignment;
    _lineAlignment = lineAlignment;
    changed();
}

void ImageCheckBox::setChecked(bool checked) {
    if (checked != _checked) {
        _checked = checked;
        invalidate(true);
    }
}

void ImageCheckBox::changed() {
    // The setters may run before create, when there is no window to repaint.
    if (getSafeHwnd()) {
        invalidate(false);
    }
}

void ImageCheckBox::paint(CDC* dc) {
    dc->fillRect(getClientRect(), _attributes.getColor(8));
    const bool enabled = isWindowEnabled();
    // Disabled outranks pressed, and pressed outranks hover. A checked box held down has state 2,
    // so it takes image 4 + 2 = 6 and text colour 9 + 2 = 11.
    const int32_t state = !enabled ? 3 : _pressed ? 2 : _hover ? 1 : 0;
    drawStateImage(*dc, _attributes.getImage((_checked ? 4 : 0) + state), _imageRect);
    if (!_text.empty()) {
        drawControlText(*dc, _text, _textRect, _attributes.getColor(9 + state), _attributes.getFont(13),
                        _textAlignment, _lineAlignment);
    }
}

LRESULT ImageCheckBox::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (!reachesWindow(message, lParam)) {
        return 0;
    }
    switch (message) {
    case WM_MOUSEMOVE:
        // Only the first move asks for the leave message, since one request brings one
        // WM_MOUSELEAVE; that message clears _hover, and the next entry asks again.
        if (!_hover) {
            _hover = true;
            invalidate(false);
            trackMouseLeave();
        }
        return defWindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
        _pressed = true;
        invalidate(false);
        return 0;
    case WM_LBUTTONUP:
        // A release counts only after a press on this control; leaving with the mouse clears
        // _pressed, so dragging off cancels the click.
        if (_pressed) {
            _pressed = false;
            // Flipped before the parent is told, so its handler meets the new state. The repaint
            // comes last and shows whatever the handler left.
            _checked = !_checked;
            notifyParentCommand(BN_CLICKED, false);
            defWindowProc(message, wParam, lParam);
            invalidate(false);
        }
        return 0;
    case WM_MOUSELEAVE:
        _pressed = false;
        _hover = false;
        invalidate(false);
        return 0;
    case WM_ENABLE:
        return onEnable(wParam, lParam);
    default:
        return PaintableWnd::windowProc(message, wParam, lParam);
    }
}
