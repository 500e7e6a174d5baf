/*
 * Gives controls their common painting and mouse handling. WM_PAINT leads to the virtual paint,
 * either directly through onPaint or through onBufferedPaint when a derived windowProc chooses it.
 * A derived windowProc calls reachesWindow first, which drops mouse messages outside the control
 * and keeps hover in step by way of two flags shared with trackMouseLeave. The free functions at
 * the end draw captions, outlines and images for the controls.
 */
#include "uikit/PaintableWnd.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

using namespace platform::ui;

LRESULT PaintableWnd::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        // Nothing is wiped before painting; paint has to cover the background itself.
        return 0;
    case WM_PAINT:
        onPaint();
        return 0;
    default:
        return CWnd::windowProc(message, wParam, lParam);
    }
}

bool PaintableWnd::createControlWindow(const std::wstring& className, uint32_t style, const CRect& rect,
                                       CWnd* parent, uint32_t id) {
    if (!create(className, L"", style, rect, parent, id)) {
        return false;
    }
    // Clicking the control does not take the keyboard focus from another widget.
    widget()->setFocusPolicy(Qt::NoFocus);
    widget()->setContextMenuPolicy(Qt::NoContextMenu);
    return true;
}

void PaintableWnd::onPaint() {
    if (auto dc = beginPaint(*this)) {
        paint(dc.get());
    }
}

void PaintableWnd::onBufferedPaint(std::optional<ARGB> background) {
    auto dc = beginPaint(*this);
    if (!dc) {
        return;
    }
    const CRect client = getClientRect();
    // The control is drawn in memory and copied in one step, so half-drawn states never show.
    platform::gfx::MemoryDC memory(client.width(), client.height());
    if (background) {
        memory.fillRect(client, *background);
    }
    paint(&memory);
    dc->bitBlt(client, memory.image(), CPoint(0, 0));
}

void PaintableWnd::paintChildOf(CWnd& parent, CDC& dc, PaintableWnd* child) {
    // isVisibleTo asks whether the child would show if the parent did, so a parent not yet on
    // screen can still be painted with its children.
    if (!child || !child->widget() || !parent.widget() || !child->widget()->isVisibleTo(parent.widget())) {
        return;
    }
    const CRect place = parent.childRect(*child);
    const CPoint origin = dc.getViewportOrg();
    // The child paints as if its corner were 0, 0. Adding to the current origin lets calls nest,
    // and the old origin is put back afterwards.
    dc.setViewportOrg(CPoint(origin.x + place.left, origin.y + place.top));
    child->paint(&dc);
    dc.setViewportOrg(origin);
}

LRESULT PaintableWnd::onEnable(WPARAM wParam, LPARAM lParam) {
    if (!isWindowVisible()) {
        return defWindowProc(WM_ENABLE, wParam, lParam);
    }
    // Drawing is held back during the default handling, so the new state appears in a single
    // redraw.
    setRedraw(false);
    const LRESULT result = defWindowProc(WM_ENABLE, wParam, lParam);
    setRedraw(true);
    redrawWindow();
    return result;
}

bool PaintableWnd::reachesWindow(uint32_t& message, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDBLCLK:
        if (!_doubleClicks) {
            message = WM_LBUTTONDOWN;
        }
        return true;
    case WM_MOUSELEAVE:
        // The leave was already reported by the branch at the end, and tracking has not been
        // started again, so the real one is swallowed once.
        if (_leaveTold && !_leaveTracked) {
            _leaveTold = false;
            return false;
        }
        _leaveTracked = false;
        return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        break;
    default:
        return true;
    }
    // With the capture held, moves and releases outside still arrive, which a drag depends on.
    if (getClientRect().contains(CPoint(pointX(lParam), pointY(lParam))) || getCapture() == this) {
        return true;
    }
    // The desktop would give this to the window under the mouse; a move out ends the hover here.
    if (message == WM_MOUSEMOVE && _leaveTracked) {
        // The nested call comes back through here in a derived windowProc and clears
        // _leaveTracked, so further moves outside report no second leave.
        windowProc(WM_MOUSELEAVE, 0, 0);
        _leaveTold = true;
    }
    return false;
}

void PaintableWnd::trackMouseLeave() {
    _leaveTracked = true;
    CWnd::trackMouseLeave();
}

void drawControlText(CDC& dc, const std::wstring& text, const CRect& layout, ARGB color, const Font* font,
                     int32_t alignment, int32_t lineAlignment) {
    // The numbers are used directly as StringAlignment values: 0 is near, 1 centre and 2 far.
    const auto align = static_cast<platform::gfx::StringAlignment>(alignment);
    const auto line = static_cast<platform::gfx::StringAlignment>(lineAlignment);
    const auto x = static_cast<float>(layout.left);
    const auto y = static_cast<float>(layout.top);
    const auto width = static_cast<float>(layout.width());
    const auto height = static_cast<float>(layout.height());
    if (font) {
        dc.drawString(text, *font, color, x, y, width, height, align, line);
    } else {
        const Font fallback(L"Segoe UI", 9.0f);
        dc.drawString(text, fallback, color, x, y, width, height, align, line);
    }
}

void drawOutline(CDC& dc, int32_t x, int32_t y, int32_t width, int32_t height, ARGB color) {
    if (width < 0 || height < 0) {
        return;
    }
    QPainter& painter = dc.painter();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(platform::gfx::argbToQColor(color), 1));
    painter.setBrush(Qt::NoBrush);
    // With a pen of one pixel the right and bottom lines fall at x + width and y + height: 99 by
    // 49 covers 100 by 50 pixels. A zero width still draws a line.
    painter.drawRect(QRect(x, y, width, height));
    painter.restore();
}

void drawStateImage(CDC& dc, const Bitmap* image, const CRect& rect) {
    if (image) {
        dc.drawImage(*image, rect);
    }
}
