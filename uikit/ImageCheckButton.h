#pragma once

#include "uikit/ImageButton.h"

// An image button that stays down: each completed click toggles the checked state, which shows as pressed.
class ImageCheckButton : public ImageButton {
public:
    static constexpr const wchar_t* kClassName = L"DizuviImageCheckButton";
    static bool registerWindowClass();

    void create(int32_t x, int32_t y, CWnd* parent, uint32_t id, const LnfAttributes& attributes) override;
    // A check button neither clicks on press nor repeats.
    void setClickOnPress(bool) override {}
    void setRepeatInterval(int32_t) override {}

    bool isChecked() const { return _checked; }
    void setChecked(bool checked);

protected:
    LRESULT onLButtonUp(WPARAM wParam, LPARAM lParam) override;
    LRESULT onMouseLeave() override;

private:
    bool _checked = false;
};
