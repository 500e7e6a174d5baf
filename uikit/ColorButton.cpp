/*
 * Draws a push button from theme colours alone. The state index of the base class picks one colour
 * out of each group of four, so a single number drives face, border and caption. create hands over
 * to createWithClass, which lets a derived button name another window class and keep the rest.
 */
#include "uikit/ColorButton.h"

using namespace platform::ui;

bool ColorButton::registerWindowClass() {
    return WindowClasses::registerClass(kClassName, L"BUTTON");
}

// A change of caption or layout repaints only a visible button.
ColorButton::ColorButton() : PushButtonBase(12, false) {}

void ColorButton::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                         const LnfAttributes& attributes) {
    createWithClass(kClassName, x, y, width, height, parent, id, attributes);
}

void ColorButton::createWithClass(const wchar_t* className, int32_t x, int32_t y, int32_t width,
                                  int32_t height, CWnd* parent, uint32_t id,
                                  const LnfAttributes& attributes) {
    // Look, size and text rectangle are set before the window is made, since a visible window can
    // be asked to paint from then on.
    _attributes = attributes;
    _width = width;
    _height = height;
    defaultTextRect();
    createControlWindow(className, WS_CHILD | WS_VISIBLE, CRect(CPoint(x, y), CSize(width, height)), parent,
                        id);
}

void ColorButton::paint(CDC* dc) {
    // State 2, for example, takes face colour 2, border colour 6 and caption colour 10.
    const int32_t state = stateIndex();
    dc->fillRect(CRect(0, 0, _width, _height), _attributes.getColor(state));
    drawOutline(*dc, 0, 0, _width - 1, _height - 1, _attributes.getColor(4 + state));
    if (!_text.empty()) {
        drawControlText(*dc, _text, _textRect, _attributes.getColor(8 + state), _attributes.getFont(12),
                        _textAlignment, _lineAlignment);
    }
}
