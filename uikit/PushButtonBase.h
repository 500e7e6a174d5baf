#pragma once

#include <cstdint>
#include <string>

#include "uikit/PaintableWnd.h"

// What the image and colour push buttons share: the pressed and hover states, the caption and its layout,
// and the clicks told to the parent as WM_COMMAND: on release, on press (click on press), or once per
// period while the button is held (repeat, timer 256). The button never captures the mouse.
class PushButtonBase : public PaintableWnd {
public:
    static constexpr uint32_t kRepeatTimer = 256;

    // Both take effect from the next press.
    virtual void setClickOnPress(bool clickOnPress);
    virtual void setRepeatInterval(int32_t milliseconds);
    // Null is the empty caption.
    virtual void setText(const wchar_t* text);
    // Borrowed; the caller keeps it.
    virtual void setFont(const Font* font);
    virtual void setTextRect(const CRect& rect);
    // 0 near, 1 centre, 2 far.
    virtual void setTextAlignment(int32_t alignment, int32_t lineAlignment);

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    bool isPressed() const { return _pressed; }
    bool isHover() const { return _hover; }
    const std::wstring& getText() const { return _text; }
    const CRect& getTextRect() const { return _textRect; }
    int32_t getWidth() const { return _width; }
    int32_t getHeight() const { return _height; }
    const LnfAttributes& getAttributes() const { return _attributes; }

protected:
    // The caption's font key; whether a change repaints a hidden button.
    PushButtonBase(int32_t fontKey, bool repaintHidden);

    // Disabled 3, else pressed 2, else hover 1, else 0.
    int32_t stateIndex() const;
    // Sets the caption rectangle to the whole button when it has no size of its own.
    void defaultTextRect();
    // Repaints after a change of caption, font or layout.
    void changed();
    void postCommand();
    void stopRepeat();

    virtual LRESULT onLButtonDown();
    virtual LRESULT onLButtonUp(WPARAM wParam, LPARAM lParam);
    virtual LRESULT onMouseLeave();
    // A tick of the repeat timer while the button is held: counts it and repeats the click.
    virtual void onRepeatTick();

    LnfAttributes _attributes;
    int32_t _textAlignment = 1;
    int32_t _lineAlignment = 1;
    CRect _textRect;
    std::wstring _text;
    int32_t _width = 0;
    int32_t _height = 0;
    bool _pressed = false;
    bool _hover = false;
    int32_t _repeatInterval = 0;
    int32_t _repeatCount = 0;
    bool _clickOnPress = false;
    bool _repeatTimer = false;

private:
    int32_t _fontKey;
    bool _repaintHidden;
};
