#include "uikit/ImageButton.h"

using namespace platform::ui;

bool ImageButton::registerWindowClass() {
    return WindowClasses::registerClass(kClassName, L"BUTTON");
}

ImageButton::ImageButton() : PushButtonBase(8, true) {}

void ImageButton::create(int32_t x, int32_t y, CWnd* parent, uint32_t id, const LnfAttributes& attributes) {
    createWithClass(kClassName, x, y, parent, id, attributes);
}

void ImageButton::createWithClass(const wchar_t* className, int32_t x, int32_t y, CWnd* parent, uint32_t id,
                                  const LnfAttributes& attributes) {
    _attributes = attributes;
    if (const Bitmap* normal = _attributes.getImage(0)) {
        for (int32_t key = 1; key <= 3; ++key) {
            if (!_attributes.getImage(key)) {
                _attributes.stateImages[key] = normal;
            }
        }
        _width = normal->getWidth();
        _height = normal->getHeight();
    } else {
        _width = 0;
        _height = 0;
    }
    defaultTextRect();
    createControlWindow(className, WS_CHILD | WS_VISIBLE, CRect(CPoint(x, y), CSize(_width, _height)), parent,
                        id);
}

void ImageButton::paint(CDC* dc) {
    const int32_t state = stateIndex();
    drawStateImage(*dc, _attributes.getImage(state), CRect(0, 0, _width, _height));
    if (!_text.empty()) {
        drawControlText(*dc, _text, _textRect, _attributes.getColor(4 + state), _attributes.getFont(8),
                        _textAlignment, _lineAlignment);
    }
}
