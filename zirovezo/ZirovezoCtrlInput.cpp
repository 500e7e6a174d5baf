// The control window's input and its size, timer and full-screen messages.
#include <cstdlib>
#include <mutex>

#include "platform/ui/Cursors.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"
#include "protocol/playback/PlaybackMessages.h"
#include "zirovezo/ControlWindow.h"
#include "zirovezo/screen/Screen.h"

using namespace platform::ui;

namespace {

constexpr DISPID kCameraClicked = 0x1;
constexpr DISPID kCameraDblClicked = 0x2;
constexpr uint32_t kRepaintTimer = 103;
constexpr uint32_t kRepaintDelay = 500;
constexpr int32_t kRestoredCode = 3;
constexpr uint32_t kFullScreenClosed = 0x4C8;
constexpr uint32_t kFullScreenOpened = 0x4C9;
// Used both as a message of its own and as a timer id inside WM_TIMER. The two are told apart by
// where they arrive, and they call different methods.
constexpr uint32_t kReconnect = 0x4CA;
// A press becomes a drag once the mouse moved more than this in x or in y.
constexpr int32_t kDragThreshold = 5;
// The dewarping menu's commands and the mode each stores.
struct DewarpingItem {
    uint32_t command;
    int32_t mode;
    const wchar_t* text;
};
// The rows stand in menu order, and the command numbers do not follow the modes: 32772 stores mode
// 0, while 32769 stores mode 1. Filling the menu, storing a choice and setting the check marks all
// go through this table, so a new mode needs just a new row.
constexpr DewarpingItem kDewarpingItems[] = {
    {32772, 0, L"Overview"}, {32769, 1, L"Ceiling"}, {32770, 2, L"Ground"}, {32771, 3, L"Wall"}};

// A wheel message is not handled inside another one.
bool wheelBusy = false;

platform::com::Variant tileArgument(int32_t tile) { return platform::com::Variant::i2(static_cast<int16_t>(tile)); }

} // namespace

// The return value does not tell whether anything was done: size, move, double click and wheel
// messages are acted on and still return false. The coordinates are unpacked for every message but
// mean something for the mouse messages alone.
bool ZirovezoCtrl::onWindowMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    const int32_t x = pointX(lParam);
    const int32_t y = pointY(lParam);
    switch (message) {
    case WM_SIZE: {
        const int32_t width = loWord(lParam);
        const int32_t height = hiWord(lParam);
        // A minimized window reports a size of zero, and the surfaces then keep their old size.
        if (width > 0 && height > 0 && _screen) {
            std::lock_guard<Mutex> guard(_screen->mutex());
            _screen->resize(platform::gfx::CSize(width, height), _window->getSafeHwnd());
            // The resized picture is black until it is drawn again.
            _screen->repaint();
        }
        windowPosChanged();
        return false;
    }
    case WM_MOVE: windowPosChanged(); return false;
    case WM_LBUTTONDOWN: onLeftButtonDown(x, y); return true;
    case WM_MOUSEMOVE: onMouseMove(x, y); return true;
    case WM_LBUTTONUP: onLeftButtonUp(x, y); return true;
    case WM_LBUTTONDBLCLK:
        if (_screen) {
            const int32_t tile = _screen->hitTest(platform::gfx::CPoint(x, y));
            if (tile >= 0 && tile < _maxCameraCount) {
                fire(kCameraDblClicked, {tileArgument(tile), platform::com::Variant::i4(x),
                                         platform::com::Variant::i4(y)});
            }
        }
        return false;
    case WM_RBUTTONDOWN: onRightButtonDown(x, y); return true;
    case WM_COMMAND: return onDewarpingCommand(loWord(wParam));
    case WM_INITMENUPOPUP:
        if (wParam) checkDewarpingItems(*reinterpret_cast<CMenu*>(wParam));
        return true;
    // The high word is read as signed so that the two wheel directions differ: 0xFF88 becomes
    // -120. The position of a wheel message is in screen coordinates, which onMouseWheel converts.
    case WM_MOUSEWHEEL: onMouseWheel(static_cast<int16_t>(hiWord(wParam)), x, y); return false;
    case WM_TIMER:
        if (wParam == kReconnect) {
            onReconnectTimer();
            return true;
        }
        if (wParam != kRepaintTimer) return false;
        // Window timers repeat, so this one is killed at its first tick to give a single repaint.
        _window->killTimer(kRepaintTimer);
        if (_screen) _screen->repaintAll();
        return true;
    case kFullScreenClosed:
        if (_screen) {
            const platform::gfx::CRect rect = _window->getClientRect();
            std::lock_guard<Mutex> guard(_screen->mutex());
            _screen->resize(platform::gfx::CSize(rect.width(), rect.height()), _window->getSafeHwnd());
            // The rebuilt surfaces hold nothing yet: the whole wall is drawn again, as a window system
            // repaints a window that gets its screen back or is laid out anew.
            _screen->repaintAll();
        }
        sendChannelMasks();
        return true;
    case kFullScreenOpened: sendChannelMasks(); return true;
    case kReconnect: reconnectLiveSite(wParam); return true;
    case WM_BACKUP_PASSWORD:
        // The message carries a pointer to the characters and their count, and the answer goes
        // back through the result. The sender therefore has to wait for it and keep the buffer
        // alive until then.
        result = onStoragePasswordCheck(reinterpret_cast<const char*>(wParam), static_cast<size_t>(lParam));
        return true;
    case WM_SETCURSOR:
        // Unless the picture is zoomed, the cursor is left to others.
        if (!_digitalZoomEnabled || !_screen || !_screen->isZoomed()) return false;
        setWindowCursor(*_window, IDC_SIZEALL);
        result = 1;
        return true;
    // Playback gets the message only if the live side did not take it.
    default: return onLiveMessage(message, wParam, lParam) || onPlaybackMessage(message, wParam, lParam);
    }
}

// Callers must have checked _screen, which is used here without a test. A marked index that has no
// layer counts as showing no video.
bool ZirovezoCtrl::markedTileShowsVideo() const {
    const CameraLayer* layer = _screen->getLayer(_screen->getMarkedIndex());
    return layer && layer->getVideoStatus() == CameraLayer::VideoActive && layer->getCovertLevel() == 0;
}

void ZirovezoCtrl::onLeftButtonDown(int32_t x, int32_t y) {
    if (!_screen) return;
    if (_digitalZoomEnabled) {
        _window->setFocus();
        // Zooming needs layout 0 and dragging a tile needs any other layout, so one press never
        // starts both.
        if (_screen->getLayout() == 0 && markedTileShowsVideo()) {
            _screen->mouseDown(x, y);
            _window->setCapture();
        }
    }
    const int32_t tile = _screen->hitTest(platform::gfx::CPoint(x, y));
    if (tile >= 0) {
        fire(kCameraClicked, {tileArgument(tile), platform::com::Variant::i4(x), platform::com::Variant::i4(y)});
    }
    // A press outside the tiles is recorded too, with a negative source; onLeftButtonUp then
    // refuses the drop.
    if (_dragDroppable && _screen->getLayout() != 0) {
        _pressX = x;
        _pressY = y;
        _dragCandidate = true;
        _dragSource = tile;
    }
}

void ZirovezoCtrl::onMouseMove(int32_t x, int32_t y) {
    if (_digitalZoomEnabled && _screen && _screen->getLayout() == 0) _screen->mouseMove(x, y);
    // The distance is taken from the point of the press, not from the last move. After a press at
    // 100,100 a move to 105,100 does nothing and one to 106,100 starts the drag. Moving back
    // within the limit later leaves the marks as they are.
    const bool farEnough = std::abs(x - _pressX) > kDragThreshold || std::abs(y - _pressY) > kDragThreshold;
    if (!farEnough || !_dragCandidate || !_screen) return;
    // The first move past the limit just captures the mouse, so that moves outside the window
    // still arrive. Marks and cursors follow from the next move on.
    if (!_dragging) {
        _dragging = true;
        _window->setCapture();
        return;
    }
    const int32_t tile = _screen->hitTest(platform::gfx::CPoint(x, y));
    if (tile < 0) {
        setWindowCursor(*_window, IDC_NO);
        _screen->clearDragMarks();
    } else if (tile == _screen->getMarkedIndex()) {
        _screen->clearDragMarks();
    } else {
        _screen->setDragMark(tile);
        setWindowCursor(*_window, *_dropCursor);
    }
    _screen->repaint();
}

void ZirovezoCtrl::onLeftButtonUp(int32_t x, int32_t y) {
    if (_digitalZoomEnabled && _screen && _screen->getLayout() == 0) {
        _screen->mouseUp(x, y);
        if (_screen->isZoomed()) setWindowCursor(*_window, IDC_SIZEALL);
        CWnd::releaseCapture();
    }
    _dragCandidate = false;
    if (_dragging && _screen) {
        const int32_t tile = _screen->hitTest(platform::gfx::CPoint(x, y));
        // The drop counts only between two different tiles; otherwise the drag ends below without
        // an exchange.
        if (tile >= 0 && tile != _dragSource && _dragSource >= 0) {
            {
                // The site slots and the screen's cameras change under one lock, so whoever holds
                // the screen's mutex never sees one exchanged without the other. The block ends
                // before the event fires, which keeps the host's handler from running with this
                // lock held.
                std::lock_guard<Mutex> guard(_screen->mutex());
                exchangeSiteSlots(_dragSource, tile);
                _screen->swapCameras(_dragSource, tile);
                _screen->clearDragMarks();
            }
            fire(kCameraClicked, {tileArgument(tile), platform::com::Variant::i4(x), platform::com::Variant::i4(y)});
        }
    }
    // Runs whether or not the drop was accepted, so the capture taken in onMouseMove is given back
    // either way.
    if (_dragging) {
        _dragging = false;
        _dragSource = -1;
        CWnd::releaseCapture();
    }
}

void ZirovezoCtrl::onRightButtonDown(int32_t x, int32_t y) {
    if (!_screen) return;
    if (_digitalZoomEnabled && _screen->getLayout() == 0) {
        _screen->resetZoom();
        setWindowCursor(*_window, IDC_ARROW);
    }
    // Kept for the dewarping menu, whose command arrives later without a position. It may be
    // negative, so its users check the range first.
    _rightClickTile = _screen->hitTest(platform::gfx::CPoint(x, y));
}

void ZirovezoCtrl::onMouseWheel(int32_t delta, int32_t screenX, int32_t screenY) {
    if (!_digitalZoomEnabled || wheelBusy || !_screen || _screen->getLayout() != 0 || !markedTileShowsVideo()) return;
    wheelBusy = true;
    const platform::gfx::CPoint point = _window->screenToClient(platform::gfx::CPoint(screenX, screenY));
    _screen->mouseWheel(delta, point.x, point.y);
    setWindowCursor(*_window, _screen->isZoomed() ? IDC_SIZEALL : IDC_ARROW);
    wheelBusy = false;
}

// Builds a new popup that the caller owns. It carries no check marks yet; checkDewarpingItems sets
// them when the menu opens.
std::unique_ptr<CMenu> ZirovezoCtrl::loadDewarpingMenu() {
    auto menu = std::make_unique<CMenu>();
    menu->createPopupMenu();
    for (const DewarpingItem& item : kDewarpingItems) menu->appendMenu(MF_STRING, item.command, item.text);
    return menu;
}

// A command from the table is reported as handled even when the last right click hit no tile, in
// which case no mode is stored.
bool ZirovezoCtrl::onDewarpingCommand(uint32_t command) {
    for (const DewarpingItem& item : kDewarpingItems) {
        if (item.command != command) continue;
        if (_rightClickTile >= 0 && _rightClickTile < static_cast<int32_t>(_dewarpingModes.size())) {
            _dewarpingModes[static_cast<size_t>(_rightClickTile)] = item.mode;
        }
        return true;
    }
    return false;
}

void ZirovezoCtrl::checkDewarpingItems(CMenu& menu) const {
    const bool known = _rightClickTile >= 0 && _rightClickTile < static_cast<int32_t>(_dewarpingModes.size());
    for (const DewarpingItem& item : kDewarpingItems) {
        const bool checked = known && _dewarpingModes[static_cast<size_t>(_rightClickTile)] == item.mode;
        // Items that do not match are unchecked explicitly, so a mark left from another tile goes
        // away. Without a valid tile no item is checked.
        menu.checkMenuItem(item.command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

void ZirovezoCtrl::onSurfacesRestored(void* control, int32_t code) {
    if (code != kRestoredCode) return;
    auto* self = static_cast<ZirovezoCtrl*>(control);
    // The repaint is put off by half a second. Setting a timer with an id already running restarts
    // it, so several restores in quick succession end in one repaint after the last.
    if (self->_window) self->_window->setTimer(kRepaintTimer, kRepaintDelay);
}
