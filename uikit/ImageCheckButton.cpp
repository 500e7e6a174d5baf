/*
 * Ties the pressed look to the check, so a checked button stays drawn down between clicks. A click
 * posts the command; setChecked changes the state without posting one.
 */
#include "uikit/ImageCheckButton.h"

using namespace platform::ui;

bool ImageCheckButton::registerWindowClass() {
    return WindowClasses::registerClass(kClassName, L"BUTTON");
}

void ImageCheckButton::create(int32_t x, int32_t y, CWnd* parent, uint32_t id,
                              const LnfAttributes& attributes) {
    createWithClass(kClassName, x, y, parent, id, attributes);
}

void ImageCheckButton::setChecked(bool checked) {
    if (checked == _checked) {
        return;
    }
    _checked = checked;
    _pressed = checked;
    invalidate(true);
}

LRESULT ImageCheckButton::onLButtonUp(WPARAM wParam, LPARAM lParam) {
    if (_pressed) {
        _checked = !_checked;
        _pressed = _checked;
        invalidate(true);
        postCommand();
        defWindowProc(WM_LBUTTONUP, wParam, lParam);
    }
    return 0;
}

LRESULT ImageCheckButton::onMouseLeave() {
    // Leaving cancels an unfinished press, but a checked button has to stay down.
    if (!_checked) {
        _pressed = false;
    }
    _hover = false;
    invalidate(false);
    return 0;
}
