#pragma once

#include <memory>
#include <string>

#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Dialog.h"
#include "uikit/Timer.h"
#include "zirovezo/screen/ThemeMaps.h"

// A small modeless window over the control that shows a text: colour 0 background, 1 border, 2 text, font 3
// (else a 12-pixel default). It hides itself when the hide timer runs out, and the window alpha blender
// makes its magenta key transparent.
class AbstractMessageWindow : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 201;
    static constexpr platform::gfx::COLORREF kColorKey = 0xFF00FF;
    static constexpr uint32_t kHideTimer = 256;

    explicit AbstractMessageWindow(const ThemeMaps& themeMaps);
    ~AbstractMessageWindow() override;

    // Makes the window, hidden, owned by the control's window.
    bool createOver(platform::ui::CWnd& owner);
    // A null text keeps the previous one; a delay of 0 keeps the window up until hide.
    virtual void show(const std::wstring* text, uint32_t autoHideDelay);
    virtual void hide();
    virtual void paint(platform::gfx::CDC& dc) = 0;
    virtual void fitWindow() = 0;
    // Centres the window on the rectangle (screen coordinates), keeping its size.
    void placeOver(const platform::gfx::CRect& rect);

    const std::wstring& getText() const { return _text; }

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override {}
    void onCancel() override {}
    const platform::gfx::Font& textFont() const;
    // Resizes the window to the size, centred on where it was.
    void resizeCentred(int32_t width, int32_t height);
    // A round-cornered region when the blender is opaque, else a plain one.
    void shape();

    ThemeMaps _themeMaps;
    std::wstring _text;

private:
    platform::gfx::Font _defaultFont;
    Timer _hideTimer{kHideTimer};
};

// The 560 x 44 bar of short messages; a key or a button press on it hides it.
class MessageBar : public AbstractMessageWindow {
public:
    using AbstractMessageWindow::AbstractMessageWindow;
    void paint(platform::gfx::CDC& dc) override;
    void fitWindow() override;
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;
};

// A round-cornered board fitted to its text; Escape and Enter leave it shown.
class SignBoard : public AbstractMessageWindow {
public:
    using AbstractMessageWindow::AbstractMessageWindow;
    void paint(platform::gfx::CDC& dc) override;
    void fitWindow() override;

protected:
    // The board's keyed background and its round rectangle.
    void paintBoard(platform::gfx::CDC& dc);
};
