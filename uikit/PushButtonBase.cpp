/*
 * Turns a button's mouse messages into hover and pressed states and into click commands for the
 * parent. windowProc filters messages through reachesWindow, then the handlers update the shared
 * _pressed, _hover and _repeatCount. A press that lasts until release sends one click, unless
 * click on press or repeat ticks have already sent theirs.
 */
#include "uikit/PushButtonBase.h"

using namespace platform::ui;

PushButtonBase::PushButtonBase(int32_t fontKey, bool repaintHidden)
    : _fontKey(fontKey), _repaintHidden(repaintHidden) {
    // Makes reachesWindow deliver a quick second click as another press, so rapid clicks all
    // count.
    _doubleClicks = false;
}

void PushButtonBase::setClickOnPress(bool clickOnPress) {
    _clickOnPress = clickOnPress;
}

void PushButtonBase::setRepeatInterval(int32_t milliseconds) {
    _repeatInterval = milliseconds;
}

void PushButtonBase::setText(const wchar_t* text) {
    _text = text ? text : L"";
    changed();
}

void PushButtonBase::setFont(const Font* font) {
    _attributes.fonts[_fontKey] = font;
    changed();
}

void PushButtonBase::setTextRect(const CRect& rect) {
    _textRect = rect;
    changed();
}

void PushButtonBase::setTextAlignment(int32_t alignment, int32_t lineAlignment) {
    _textAlignment = alignment;
    _lineAlignment = lineAlignment;
    changed();
}

int32_t PushButtonBase::stateIndex() const {
    if (!isWindowEnabled()) {
        return 3;
    }
    return _pressed ? 2 : _hover ? 1 : 0;
}

void PushButtonBase::defaultTextRect() {
    // A rectangle set earlier through setTextRect is kept.
    if (_textRect.width() <= 0 || _textRect.height() <= 0) {
        _textRect = CRect(0, 0, _width, _height);
    }
}

void PushButtonBase::changed() {
    // Without a window there is nothing to repaint, so the setters also work before creation.
    if (getSafeHwnd() && (_repaintHidden || isWindowVisible())) {
        invalidate(false);
    }
}

void PushButtonBase::postCommand() {
    notifyParentCommand(BN_CLICKED, false);
}

void PushButtonBase::stopRepeat() {
    if (_repeatTimer) {
        killTimer(kRepeatTimer);
        _repeatTimer = false;
    }
}

LRESULT PushButtonBase::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // Must come before the switch, as it may change the message.
    if (!reachesWindow(message, lParam)) {
        return 0;
    }
    switch (message) {
    case WM_MOUSEMOVE:
        if (!_hover) {
            _hover = true;
            invalidate(false);
            trackMouseLeave();
        }
        return defWindowProc(message, wParam, lParam);
    case WM_MOUSELEAVE:
        return onMouseLeave();
    case WM_LBUTTONDOWN:
        return onLButtonDown();
    case WM_LBUTTONUP:
        return onLButtonUp(wParam, lParam);
    case WM_TIMER:
        if (wParam != kRepeatTimer) {
            return defWindowProc(message, wParam, lParam);
        }
        onRepeatTick();
        return 0;
    case WM_ENABLE:
        return onEnable(wParam, lParam);
    case WM_DESTROY:
        stopRepeat();
        return defWindowProc(message, wParam, lParam);
    default:
        return PaintableWnd::windowProc(message, wParam, lParam);
    }
}

void PushButtonBase::onRepeatTick() {
    ++_repeatCount;
    postCommand();
}

LRESULT PushButtonBase::onLButtonDown() {
    _pressed = true;
    if (_clickOnPress) {
        // Painted at once, so the pressed look shows before the parent handles the click. Clearing
        // _pressed afterwards keeps the release from sending a second one.
        redrawWindow();
        notifyParentCommand(BN_CLICKED, true);
        _pressed = false;
        invalidate(false);
        return 0;
    }
    if (_repeatInterval > 0) {
        _repeatCount = 0;
        setTimer(kRepeatTimer, static_cast<uint32_t>(_repeatInterval));
        _repeatTimer = true;
    }
    invalidate(false);
    return 0;
}

LRESULT PushButtonBase::onLButtonUp(WPARAM wParam, LPARAM lParam) {
    if (_repeatInterval > 0) {
        stopRepeat();
        // At an interval of 100 ms, a release after 50 has seen no tick and sends the single click
        // below; after 250 two ticks have clicked, and the release adds none.
        if (_repeatCount > 0) {
            _pressed = false;
            invalidate(false);
        }
        _repeatCount = 0;
    }
    if (_pressed) {
        postCommand();
        defWindowProc(WM_LBUTTONUP, wParam, lParam);
        _pressed = false;
        invalidate(false);
    }
    return 0;
}

LRESULT PushButtonBase::onMouseLeave() {
    _hover = false;
    if (_repeatInterval > 0) {
        stopRepeat();
        _repeatCount = 0;
    }
    if (!_clickOnPress) {
        // Cancels the press, so a release after the mouse has left sends nothing.
        _pressed = false;
    }
    invalidate(false);
    return 0;
}
