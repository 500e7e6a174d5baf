#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lnf/LnfAttributes.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Wnd.h"

using platform::gfx::ARGB;
using platform::gfx::Bitmap;
using platform::gfx::CDC;
using platform::gfx::CPoint;
using platform::gfx::CRect;
using platform::gfx::CSize;
using platform::gfx::Font;
using platform::ui::CWnd;
using platform::ui::HWND;
using platform::ui::LPARAM;
using platform::ui::LRESULT;
using platform::ui::WPARAM;

// The base of the owner-drawn windows: all painting goes to paint(), and the background is never erased on
// its own (it is part of paint), so nothing flickers.
class PaintableWnd : public CWnd {
public:
    PaintableWnd() = default;
    ~PaintableWnd() override = default;

    // Draws the whole client area into the DC.
    virtual void paint(CDC* dc) = 0;
    // A visible child of the parent, painted into the parent's DC at the child's place.
    static void paintChildOf(CWnd& parent, CDC& dc, PaintableWnd* child);

    // WM_ERASEBKGND answers 0; WM_PAINT paints straight into the window.
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Creates the window of a control whose class is a clone of a system button or scroll bar class: it
    // takes the keyboard focus only when given it, never by a click, and has no menu of its own.
    bool createControlWindow(const std::wstring& className, uint32_t style, const CRect& rect, CWnd* parent,
                             uint32_t id);
    // WM_PAINT: paint() on the window.
    void onPaint();
    // WM_PAINT through an off-screen picture of the client size (filled with the background colour when one
    // is given), copied to the window at (0, 0).
    void onBufferedPaint(std::optional<ARGB> background = std::nullopt);
    // A visible child of the family, painted into this window's DC at the child's place.
    void paintChild(CDC& dc, PaintableWnd* child) { paintChildOf(*this, dc, child); }
    // WM_ENABLE: a visible window is redrawn at once after the default handling, without flicker.
    LRESULT onEnable(WPARAM wParam, LPARAM lParam);

    // What the desktop does with a mouse message before it reaches the window: without CS_DBLCLKS a double
    // click arrives as a second press; a move or release outside the window reaches it only while it holds
    // the capture (a move out ends the hover with WM_MOUSELEAVE). False when the message is not for this
    // window; `message` may be changed.
    bool reachesWindow(uint32_t& message, LPARAM lParam);
    // Asks for one WM_MOUSELEAVE.
    void trackMouseLeave();

    // Windows of the classes registered without CS_DBLCLKS clear this.
    bool _doubleClicks = true;

private:
    bool _leaveTracked = false;
    // A leave was told when the mouse moved out; the one the desktop tells later is dropped.
    bool _leaveTold = false;
};

// The controls' text drawing: the layout rectangle, the alignments (0 near, 1 centre, 2 far), cut with an
// ellipsis, in the colour; without a font "Segoe UI" of 9 points.
void drawControlText(CDC& dc, const std::wstring& text, const CRect& layout, ARGB color, const Font* font,
                     int32_t alignment, int32_t lineAlignment);
// The outline a one-pixel pen draws around (x, y, width, height): columns x to x + width, rows y to
// y + height.
void drawOutline(CDC& dc, int32_t x, int32_t y, int32_t width, int32_t height, ARGB color);
// An image stretched to a rectangle; nothing for a missing image or one that failed to load.
void drawStateImage(CDC& dc, const Bitmap* image, const CRect& rect);
