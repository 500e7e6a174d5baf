#pragma once

#include "uikit/ImageButton.h"

// A PTZ panel button: held past its repeat interval it tells the parent once that the hold began
// (WM_COMMAND code 2) and once that it ended (code 3, on release or when the pointer leaves), and no click
// follows; a shorter press is an ordinary click.
class PtzButton : public ImageButton {
public:
    static constexpr uint16_t kHeld = 2;
    static constexpr uint16_t kHoldEnded = 3;

protected:
    void onRepeatTick() override;
    LRESULT onLButtonUp(WPARAM wParam, LPARAM lParam) override;
    LRESULT onMouseLeave() override;
};
