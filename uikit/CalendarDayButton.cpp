/*
 * Day cells act on the press: it checks the cell and reports it, while the release goes straight
 * to the default procedure and reaches none of the push button's own handling.
 */
#include "uikit/CalendarDayButton.h"

using namespace platform::ui;

bool CalendarDayButton::registerWindowClass() {
    return WindowClasses::registerClass(kClassName, L"BUTTON");
}

void CalendarDayButton::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                               const LnfAttributes& attributes) {
    createWithClass(kClassName, x, y, width, height, parent, id, attributes);
}

LRESULT CalendarDayButton::onLButtonDown() {
    if (isChecked() || !isWindowEnabled()) {
        return 0;
    }
    // Checked before the parent is told, so its handler already finds the new state.
    setChecked(true);
    notifyParentCommand(BN_CLICKED, false);
    return 0;
}

LRESULT CalendarDayButton::onLButtonUp(WPARAM wParam, LPARAM lParam) {
    return defWindowProc(WM_LBUTTONUP, wParam, lParam);
}
