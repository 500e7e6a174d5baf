#pragma once

#include <cstdint>
#include <string>

#include "uikit/PaintableWnd.h"

// A check-box image followed by a caption. Images 0 to 3 unchecked and 4 to 7 checked (normal, hover,
// pressed, disabled; a missing one is image 0 or 4); colours 8 background, 9 to 12 caption (normal, hover,
// pressed, disabled); font 13. Each completed click toggles the check and tells the parent (WM_COMMAND).
class ImageCheckBox : public PaintableWnd {
public:
    static constexpr const wchar_t* kClassName = L"DizuviImageCheckBox";
    static bool registerWindowClass();

    ImageCheckBox();

    void paint(CDC* dc) override;
    virtual void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                        const LnfAttributes& attributes);
    virtual void setText(const wchar_t* text);
    virtual void setFont(const Font* font);
    virtual void setTextAlignment(int32_t alignment, int32_t lineAlignment);

    const std::wstring& getText() const { return _text; }
    bool isChecked() const { return _checked; }
    void setChecked(bool checked);

    bool isPressed() const { return _pressed; }
    bool isHover() const { return _hover; }
    const CRect& getImageRect() const { return _imageRect; }
    const CRect& getTextRect() const { return _textRect; }

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void changed();

    LnfAttributes _attributes;
    int32_t _textAlignment = 0;
    int32_t _lineAlignment = 1;
    CRect _imageRect;
    CRect _textRect;
    std::wstring _text;
    int32_t _width = 0;
    int32_t _height = 0;
    bool _pressed = false;
    bool _hover = false;
    bool _checked = false;
};
