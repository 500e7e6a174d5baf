/*
 * Connects a window to its Graphics: frames are drawn over the whole client area, window messages
 * repaint, resize or free the surfaces, and mouse messages go to the zone handler. _ready guards
 * the surfaces, so frames are ignored before creation ends and after destruction begins.
 */
#include "zoneconfig/Screen.h"

#include "platform/gfx/DC.h"
#include "platform/ui/Styles.h"
#include "zoneconfig/IZoneHandler.h"

using namespace platform::ui;
using platform::gfx::CRect;

namespace zoneconfig {

bool Screen::create(CWnd* parent, const CRect& rect, uint32_t id) {
    if (!CWnd::create(L"", L"", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, rect, parent, id)) {
        return false;
    }
    _graphics.init(*this);
    const CRect client = getClientRect();
    _width = client.width();
    _height = client.height();
    // Set last, so a drawing thread never sees surfaces or sizes that are not there yet.
    _ready = true;
    return true;
}

void Screen::drawFrame(const uint8_t* const planes[3], int32_t width, int32_t height, MediaPixelFormat format) {
    if (_ready) {
        _graphics.drawImage(planes, CRect(0, 0, _width, _height), width, height, format);
    }
}

LRESULT Screen::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        if (_ready) {
            _graphics.update(CRect(0, 0, _width, _height));
        }
        // Nonzero reports the background as erased, which keeps the default erase from painting
        // over the picture.
        return 1;
    case WM_SIZE: {
        const LRESULT result = CWnd::windowProc(message, wParam, lParam);
        const int32_t width = static_cast<int32_t>(lParam & 0xFFFF);
        const int32_t height = static_cast<int32_t>((lParam >> 16) & 0xFFFF);
        // A minimised window reports 0x0; the old surfaces are kept then. An lParam of 0x01E00280
        // means 640x480.
        if (width > 0 && height > 0 && _ready) {
            _width = width;
            _height = height;
            _graphics.rebuild(*this);
        }
        return result;
    }
    case WM_DESTROY:
        // Cleared before the cleanup, so that new frames are turned away.
        _ready = false;
        _graphics.cleanup();
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
        if (IZoneHandler* handler = _handler) {
            if (message == WM_LBUTTONDOWN) {
                handler->mouseDown(wParam, pointOf(lParam));
            } else if (message == WM_LBUTTONUP) {
                handler->mouseUp(wParam, pointOf(lParam));
            } else {
                handler->mouseMove(wParam, pointOf(lParam));
            }
        }
        break;
    default:
        break;
    }
    return CWnd::windowProc(message, wParam, lParam);
}

} // namespace zoneconfig
