/*
 * Shows one time as text in a small child window. A new time is stored and invalidates the window,
 * and the paint message then leads to paint, which formats the stored time afresh.
 */
#include "reelwick/TimelineToolTip.h"

#include "reelwick/TimelineTimeText.h"
#include "platform/ui/ControlStyles.h"

using namespace platform::ui;

void TimelineToolTip::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id) {
    _rect = CRect(CPoint(x, y), CSize(width, height));
    _created = CWnd::create(L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, _rect, parent, id);
}

void TimelineToolTip::setTime(const DateTime& time) {
    if (time == _time) {
        return;
    }
    // The time is kept even before the window exists, so the first painting can show it.
    _time = time;
    if (_created) {
        invalidate(false);
    }
}

std::wstring TimelineToolTip::text() const {
    return toolTipTimeText(_time);
}

void TimelineToolTip::paint(CDC* dc) {
    if (!_created) {
        return;
    }
    // The stored rectangle carries the window's position, so drawing uses one of the same size
    // starting at 0, 0.
    const CRect client(0, 0, _rect.width(), _rect.height());
    dc->fillRect(client, 0xFFFF803C);
    drawOutline(*dc, 0, 0, client.width() - 1, client.height() - 1, 0xFF808080);
    const Font font(L"Arial", 10.0f, platform::gfx::FontStyleBold, platform::gfx::FontUnit::Pixel);
    drawControlText(*dc, text(), client, 0xFFFFFFFF, &font, 1, 1);
}

LRESULT TimelineToolTip::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        onBufferedPaint();
        return 0;
    case WM_SIZE:
        // Only the size comes with this message; the stored corner is kept, and the base class
        // still gets the message.
        _rect = CRect(CPoint(_rect.left, _rect.top), CSize(loWord(lParam), hiWord(lParam)));
        break;
    default:
        break;
    }
    return PaintableWnd::windowProc(message, wParam, lParam);
}
