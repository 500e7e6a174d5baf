/*
 * Turns mouse and key input into a value within the range, draws it as a stack of segments and
 * tells the parent. Dragging and onKeyDown both store through setValue, which redraws and updates
 * the tooltip, and then call notifyChange. setValue does not notify, so code can set the value
 * without an echo to the parent. The base class knows no direction: a derived class's drawLevel
 * and valueFromPoint must agree on which end is the minimum.
 */
#include "uikit/LevelBar.h"

#include "platform/ui/KeypadKeys.h"
#include "platform/ui/ToolTipPopup.h"
#include "platform/ui/VirtualKeys.h"

using namespace platform::ui;

bool LevelBar::registerWindowClass() {
    return WindowClasses::registerClass(kClassName, L"SCROLLBAR");
}

LevelBar::LevelBar() {
    // Makes reachesWindow turn a double click into a button press, so a quick second click also
    // starts a drag.
    _doubleClicks = false;
}

void LevelBar::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                      int32_t minimum, int32_t maximum, int32_t segmentThickness, int32_t segmentStep,
                      const LnfAttributes& attributes, CToolTipCtrl* tooltip) {
    _attributes = attributes;
    _minimum = minimum;
    _value = minimum;
    _maximum = maximum;
    _segmentThickness = segmentThickness;
    _segmentStep = segmentStep;
    _tooltip = tooltip;
    if (createControlWindow(kClassName, WS_CHILD | WS_VISIBLE, CRect(CPoint(x, y), CSize(width, height)),
                            parent, id)) {
        deliverKeypadKeys(*this);
    }
}

void LevelBar::setValue(int32_t value) {
    // The inner max keeps the bounds in order, as std::clamp requires: with minimum 10 and maximum
    // 5 the value becomes 10. It is stored before the window check, so it can be set without a
    // window.
    _value = std::clamp(value, _minimum, std::max(_minimum, _maximum));
    if (!getSafeHwnd()) {
        return;
    }
    redrawWindow();
    if (_tooltip) {
        _tooltip->updateTipText(std::to_wstring(_value), this);
    }
}

void LevelBar::paint(CDC* dc) {
    const CRect client = getClientRect();
    drawLevel(dc, client.left, client.top, client.width(), client.height());
}

void LevelBar::notifyChange() {
    notifyParent(kChangeCode);
}

LRESULT LevelBar::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // May rewrite message, so it has to run before the switch.
    if (!reachesWindow(message, lParam)) {
        return 0;
    }
    const CPoint point(pointX(lParam), pointY(lParam));
    switch (message) {
    case WM_PAINT:
        onBufferedPaint(_attributes.getColor(0));
        return 0;
    case WM_LBUTTONDOWN:
        setCapture();
        _dragging = true;
        return 0;
    case WM_MOUSEMOVE:
        if (_dragging) {
            const int32_t value = valueFromPoint(point);
            if (value != _value) {
                setValue(value);
                if (_tooltip && !isToolTipShown()) {
                    popupToolTip(*_tooltip, *this);
                }
                notifyChange();
            }
        }
        return defWindowProc(message, wParam, lParam);
    case WM_LBUTTONUP:
        if (getCapture() == this) {
            releaseCapture();
            if (_dragging) {
                _dragging = false;
                // The press itself changes no value; taking it from the release point makes a
                // plain click work without a move.
                setValue(valueFromPoint(point));
                notifyChange();
            }
        }
        return 0;
    case WM_KEYDOWN:
        return onKeyDown(wParam, lParam);
    default:
        return PaintableWnd::windowProc(message, wParam, lParam);
    }
}

LRESULT LevelBar::onKeyDown(WPARAM key, LPARAM lParam) {
    int32_t value = _value;
    switch (key) {
    case VK_PRIOR:
        value += 10;
        break;
    case VK_NEXT:
        value -= 10;
        break;
    case VK_END:
        value = _maximum;
        break;
    case VK_HOME:
        value = _minimum;
        break;
    case VK_LEFT:
    case VK_DOWN:
    case VK_SUBTRACT:
        value -= 1;
        break;
    case VK_UP:
    case VK_RIGHT:
    case VK_ADD:
        value += 1;
        break;
    default:
        break;
    }
    if (value != _value) {
        setValue(value);
        notifyChange();
    }
    return defWindowProc(WM_KEYDOWN, key, lParam);
}

void VerticalLevelBar::drawLevel(CDC* dc, int32_t, int32_t, int32_t width, int32_t height) {
    const bool enabled = isWindowEnabled();
    const ARGB empty = _attributes.getColor(enabled ? 1 : 3);
    const ARGB level = _attributes.getColor(enabled ? 2 : 4);
    if (height <= 0 || _segmentStep <= 0) {
        return;
    }
    // A bar without a range shows no level.
    const int32_t range = _maximum - _minimum;
    const int32_t percent = range > 0 ? (_value - _minimum) * 100 / range : 0;
    // The span is the height rounded up past a whole step, so at 0 percent the threshold lies
    // below the last segment and all are empty. With height 100, step 5 and 50 percent, span is
    // 105 and threshold 53: tops 0 to 50 are empty, 55 to 95 show the level.
    const int32_t span = _segmentStep * (height / _segmentStep + 1);
    const int32_t threshold = span - span * percent / 100;
    for (int32_t top = 0; top < height; top += _segmentStep) {
        dc->fillRect(CRect(0, top, width, top + _segmentThickness), top < threshold ? empty : level);
    }
}

int32_t VerticalLevelBar::valueFromPoint(CPoint point) {
    const int32_t height = getClientRect().height();
    if (height <= 0) {
        return _minimum;
    }
    // Measured up from the bottom: with height 200 and range 0 to 100, y 50 gives 75. A captured
    // drag can leave the client area and pass the range; setValue clamps it.
    return _minimum + (height - point.y) * (_maximum - _minimum) / height;
}
