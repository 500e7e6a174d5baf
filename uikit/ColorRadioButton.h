#pragma once

#include "uikit/ColorButton.h"
#include "uikit/RadioRing.h"

// A colour button of a radio group (a ring through next), in a window class of its own.
class ColorRadioButton : public RadioRing<ColorRadioButton, ColorButton> {
public:
    static constexpr const wchar_t* kClassName = L"DizuviColorRadioButton";
    static bool registerWindowClass();

    void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                const LnfAttributes& attributes) override;
};
