#pragma once

#include <cstdint>

#include "platform/gfx/Color.h"
#include "platform/ui/Dialog.h"

class Screen;

// The control's screen alone on the monitor the control is on, until a key or a left or right press.
// The control's window hears 0x4C9 once the screen is here and 0x4C8 when the window goes.
class FullScreenWindow : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 202;
    static constexpr uint32_t kPictureId = 300;
    static constexpr uint32_t kOpened = 0x4C9;
    static constexpr uint32_t kClosed = 0x4C8;

    FullScreenWindow(Screen* screen, platform::ui::CWnd* control, platform::gfx::ARGB backgroundColor);

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;

private:
    Screen* _screen;
    platform::ui::CWnd* _control;
    platform::gfx::ARGB _backgroundColor;
};
