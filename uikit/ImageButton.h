#pragma once

#include "uikit/PushButtonBase.h"

// The theme's push button: one image per state (images 0 normal, 1 hover, 2 pressed, 3 disabled; a missing
// one is image 0), sized by image 0, with an optional caption (colours 4 to 7 by state, font 8).
class ImageButton : public PushButtonBase {
public:
    static constexpr const wchar_t* kClassName = L"DizuviImageButton";
    // The window class, a clone of the system button; true when it exists afterwards.
    static bool registerWindowClass();

    ImageButton();

    void paint(CDC* dc) override;
    virtual void create(int32_t x, int32_t y, CWnd* parent, uint32_t id, const LnfAttributes& attributes);

protected:
    void createWithClass(const wchar_t* className, int32_t x, int32_t y, CWnd* parent, uint32_t id,
                         const LnfAttributes& attributes);
};
