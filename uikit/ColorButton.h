#pragma once

#include "uikit/PushButtonBase.h"

// The push button drawn from theme colours: a face (colours 0 to 3 by state), a one-pixel border (4 to 7)
// and a caption (8 to 11, font 12). It behaves as the image button does.
class ColorButton : public PushButtonBase {
public:
    static constexpr const wchar_t* kClassName = L"DizuviColorButton";
    static bool registerWindowClass();

    ColorButton();

    void paint(CDC* dc) override;
    virtual void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                        const LnfAttributes& attributes);

protected:
    void createWithClass(const wchar_t* className, int32_t x, int32_t y, int32_t width, int32_t height,
                         CWnd* parent, uint32_t id, const LnfAttributes& attributes);
};
