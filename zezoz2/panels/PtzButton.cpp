/*
 * Counts repeat ticks to tell a hold from a click: with none at release, the base class finishes
 * the press.
 */
#include "zezoz2/panels/PtzButton.h"

void PtzButton::onRepeatTick() {
    if (_repeatCount++ == 0) {
        notifyParentCommand(kHeld, false);
    }
}

LRESULT PtzButton::onLButtonUp(WPARAM wParam, LPARAM lParam) {
    if (_repeatCount == 0) {
        return ImageButton::onLButtonUp(wParam, lParam);
    }
    stopRepeat();
    _repeatCount = 0;
    notifyParentCommand(kHoldEnded, false);
    // The base handler is skipped on this path, so the pressed look is cleared here.
    _pressed = false;
    invalidate(false);
    return 0;
}

LRESULT PtzButton::onMouseLeave() {
    stopRepeat();
    if (_repeatCount > 0) {
        notifyParentCommand(kHoldEnded, false);
    }
    _repeatCount = 0;
    return ImageButton::onMouseLeave();
}
