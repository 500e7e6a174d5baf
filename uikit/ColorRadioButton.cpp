/*
 * Gives the radio button a window class name of its own; size, look and drawing come from
 * ColorButton through createWithClass.
 */
#include "uikit/ColorRadioButton.h"

using namespace platform::ui;

bool ColorRadioButton::registerWindowClass() {
    return WindowClasses::registerClass(kClassName, L"BUTTON");
}

void ColorRadioButton::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                              const LnfAttributes& attributes) {
    createWithClass(kClassName, x, y, width, height, parent, id, attributes);
}
