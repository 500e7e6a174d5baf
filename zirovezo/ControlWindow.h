/*
 * Passes the window's messages to the control, which can hand them back through baseProc() for
 * default handling.
 */
#pragma once

#include "platform/ui/Wnd.h"
#include "zirovezo/ZirovezoCtrl.h"

// The control's window: its messages go to the control.
class ControlWindow : public platform::ui::CWnd {
public:
    explicit ControlWindow(ZirovezoCtrl& control) : _control(control) {}
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override {
        return _control.windowProc(message, wParam, lParam);
    }
    // The qualified call skips the override above; a plain windowProc() would send the message
    // back to the control.
    platform::ui::LRESULT baseProc(uint32_t message, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam) {
        return CWnd::windowProc(message, wParam, lParam);
    }

private:
    ZirovezoCtrl& _control;
};
