// The control's methods that belong to no road: state queries, placement, message windows, drag feedback,
// screenshots, bandwidth figures and the on-screen display settings.
#include <mutex>

#include "platform/com/Stream.h"
#include "zirovezo/AbstractMessageWindow.h"
#include "zirovezo/ControlWindow.h"
#include "zirovezo/FullScreenWindow.h"
#include "zirovezo/LoadingSignBoard.h"
#include "zirovezo/PlaybackSignBoard.h"
#include "zirovezo/screen/Screen.h"

using platform::com::DispatchArguments;
using platform::com::Variant;

namespace {
constexpr uint32_t kAlignLeft = 1, kAlignRight = 4, kAlignTop = 16, kAlignMiddle = 32;
// Keeps the lowest five bits of the host's mask: 0xFF reaches the layers as 0x1F.
constexpr uint32_t kOsdVisibilityMask = 0x1F;
} // namespace

// True as soon as one layer matches. Layers that do not exist are skipped, and without a screen
// the answer is false.
bool ZirovezoCtrl::anyLayerInState(int32_t state) const {
    if (!_screen) return false;
    for (int32_t i = 0; i < Screen::kLayerCount; ++i) {
        const CameraLayer* layer = _screen->getLayer(i);
        if (layer && layer->getConnectionState() == state) return true;
    }
    return false;
}

bool ZirovezoCtrl::layerInState(int32_t camera, int32_t state) const {
    // The camera number comes straight from the host as a signed value, so both bounds are checked
    // before it is used to fetch a layer.
    if (!_screen || camera < 0 || camera >= Screen::kLayerCount) return false;
    const CameraLayer* layer = _screen->getLayer(camera);
    return layer && layer->getConnectionState() == state;
}

// The message windows are placed by the control's window rectangle and do not follow it by
// themselves here, so each one that exists is placed again when the host reports a move.
void ZirovezoCtrl::windowPosChanged() {
    if (!_window) return;
    const platform::gfx::CRect rect = _window->getWindowRect();
    if (_messageBar) _messageBar->placeOver(rect);
    if (_signBoard) _signBoard->placeOver(rect);
    if (_playbackSignBoard) _playbackSignBoard->placeOver(rect);
    if (_loadingSignBoard) _loadingSignBoard->placeOver(rect);
    _window->invalidate(false);
}

void ZirovezoCtrl::showMessageWindow(AbstractMessageWindow* window, const std::wstring& text, uint32_t delay) {
    // _messageVisible holds back new messages only; the hide calls in callGeneralMethod do not
    // test it, so a window already shown can still be taken down.
    if (!window || !_messageVisible) return;
    // Placed before it is shown, so it does not first appear at the position of an earlier call.
    if (_window) window->placeOver(_window->getWindowRect());
    window->show(&text, delay);
}

// Returns the tile under the point, or -1 when there is none. With stop set, the border and marks
// are cleared but the tile is still returned: ending a drag over tile 3 gives 3, which tells the
// host where the drop fell.
int16_t ZirovezoCtrl::dragOver(int32_t x, int32_t y, bool stop) {
    if (!_screen) return -1;
    const int32_t tile = _screen->hitTest(platform::gfx::CPoint(x, y));
    if (stop) {
        _screen->setDraggingBorder(false);
        _screen->clearDragMarks();
    } else if (tile < 0) {
        // Off the tiles the old mark has to go, or the tile last passed would stay marked.
        _screen->clearDragMarks();
    } else {
        _screen->setDragMark(tile);
    }
    _screen->repaint();
    return static_cast<int16_t>(tile < 0 ? -1 : tile);
}

void ZirovezoCtrl::getScreenshot(const DispatchArguments& args) {
    if (!_screen || !_window) return;
    const platform::gfx::CRect client = _window->getClientRect();
    std::string error;
    IStream* stream = nullptr;
    {
        // The screen's mutex is held while the image is made from the drawing context, so that
        // other holders of the mutex cannot change the picture halfway. It is released before the
        // stream goes to the host.
        std::lock_guard<Mutex> guard(_screen->mutex());
        stream = makeImageStream(error, _screenshotArea, _screen->getDrawingContext(), client.width(),
                                 client.height(), false);
    }
    if (!stream) return;
    // The host asks the object it gets for its stream interface.
    args.outDispatch(0, reinterpret_cast<IDispatch*>(static_cast<IUnknown*>(stream)));
    // Gives up this method's own reference; the stream must not be used here afterwards.
    stream->Release();
}

void ZirovezoCtrl::setDateTimeOsd(int16_t size, uint32_t alignment) {
    if (!_screen) return;
    const std::wstring face = _languageId == 1042 ? L"Malgun Gothic" : L"Segoe UI";
    // Left wins over right and top over middle when both bits are set. With no bit set the text is
    // centred horizontally and placed at the bottom. For example 17 (1 + 16) is left and top, 36
    // (4 + 32) is right and middle.
    const auto horizontal = (alignment & kAlignLeft)    ? platform::gfx::StringAlignmentNear
                            : (alignment & kAlignRight) ? platform::gfx::StringAlignmentFar
                                                        : platform::gfx::StringAlignmentCenter;
    const auto vertical = (alignment & kAlignTop)      ? platform::gfx::StringAlignmentNear
                          : (alignment & kAlignMiddle) ? platform::gfx::StringAlignmentCenter
                                                       : platform::gfx::StringAlignmentFar;
    std::lock_guard<Mutex> guard(_screen->mutex());
    auto font = std::make_unique<platform::gfx::Font>(face, float(size), platform::gfx::FontStyleRegular,
                                                      platform::gfx::FontUnit::Pixel);
    // The screen gets a bare pointer, so the order matters: it is switched to the new font first,
    // and only then does the assignment to _dateTimeFont destroy the old one. The mutex covers
    // both steps.
    _screen->setDateTimeOsd(font.get(), horizontal, vertical);
    _dateTimeFont = std::move(font);
    _screen->resetAll(0);
}

void ZirovezoCtrl::setTitleOsd(int16_t size) {
    if (!_screen) return;
    const std::wstring face = _languageId == 1042 ? L"Malgun Gothic" : L"Segoe UI";
    std::lock_guard<Mutex> guard(_screen->mutex());
    auto font = std::make_unique<platform::gfx::Font>(face, float(size), platform::gfx::FontStyleRegular,
                                                      platform::gfx::FontUnit::Pixel);
    // All layers share the one font that _titleFont owns. Each must be given the new pointer
    // before the old font is destroyed below, or a layer would be left with a dangling one.
    for (int32_t i = 0; i < Screen::kLayerCount; ++i) {
        if (CameraLayer* layer = _screen->getLayer(i)) layer->setTitleFont(font.get());
    }
    _titleFont = std::move(font);
    _screen->resetAll(0);
}

void ZirovezoCtrl::setOsdVisibility(uint32_t mask) {
    if (!_screen) return;
    // Held across the whole loop, so the layers change together with respect to other holders of
    // the mutex.
    std::lock_guard<Mutex> guard(_screen->mutex());
    for (int32_t i = 0; i < Screen::kLayerCount; ++i) {
        if (CameraLayer* layer = _screen->getLayer(i)) layer->setOsdVisibility(mask & kOsdVisibilityMask);
    }
    _screen->repaintAll();
}

// Returns true for each id it knows, even when the screen or window it needs is absent and nothing
// happens. Apart from 0x102, the cases with a result fill only the value member and leave
// result.vt as the caller passed it.
bool ZirovezoCtrl::callGeneralMethod(DISPID id, const DispatchArguments& args, Variant& result) {
    switch (id) {
    case 0x102: result.vt = VT_BSTR; result.bstrVal = platform::com::allocBstr(L"1.0.0.229"); return true;
    case 0x103: result.boolVal = VARIANT_TRUE; return true;
    // 0x104 and 0x105 ask about one camera, 0x106 and 0x107 about any of them.
    case 0x104: result.boolVal = layerInState(args.i2(0), CameraLayer::Connecting) ? VARIANT_TRUE : VARIANT_FALSE; return true;
    case 0x105: result.boolVal = layerInState(args.i2(0), CameraLayer::Receiving) ? VARIANT_TRUE : VARIANT_FALSE; return true;
    case 0x106: result.boolVal = anyLayerInState(CameraLayer::Connecting) ? VARIANT_TRUE : VARIANT_FALSE; return true;
    case 0x107: result.boolVal = anyLayerInState(CameraLayer::Receiving) ? VARIANT_TRUE : VARIANT_FALSE; return true;
    case 0x109: windowPosChanged(); return true;
    case 0x10A: showMessageWindow(_messageBar.get(), args.text(0), args.ui4(1)); return true;
    case 0x10B: if (_messageBar && _messageBar->isWindowVisible()) _messageBar->hide(); return true;
    case 0x10C:
        // Follows the same steps as showMessageWindow, written out because showBoard takes no
        // delay.
        if (_loadingSignBoard && _messageVisible) {
            const std::wstring text = args.text(0);
            if (_window) _loadingSignBoard->placeOver(_window->getWindowRect());
            _loadingSignBoard->showBoard(&text);
        }
        return true;
    case 0x10D: if (_loadingSignBoard) _loadingSignBoard->hide(); return true;
    case 0x10E: showMessageWindow(_signBoard.get(), args.text(0), args.ui4(1)); return true;
    case 0x10F: if (_signBoard) _signBoard->hide(); return true;
    case 0x110:
        if (_screen && _window) {
            // doModal returns once the full-screen window is closed. The mutex is taken only after
            // that; holding it throughout would block its other users for as long as the window is
            // open.
            FullScreenWindow(_screen.get(), _window.get(), _colors[0]).doModal();
            std::lock_guard<Mutex> guard(_screen->mutex());
            _screen->repaintAll();
        }
        return true;
    case 0x111:
        if (_screen) {
            // Starts the drag display. The border stays on through the dragOver calls of 0x112 and
            // is switched off by 0x113.
            _screen->setDraggingBorder(true);
            _screen->repaint();
        }
        return true;
    case 0x112: result.iVal = dragOver(args.i4(0), args.i4(1), false); return true;
    // The coordinates are arguments 1 and 2 here, but 0 and 1 in the call before it.
    case 0x113: result.iVal = dragOver(args.i4(1), args.i4(2), true); return true;
    case 0x114: getScreenshot(args); return true;
    case 0x115: result.dblVal = clientRate(true); return true;
    case 0x116: result.dblVal = clientRate(false); return true;
    case 0x117:
        // This board takes a number and a second value instead of a text, so it cannot go through
        // showMessageWindow either.
        if (_playbackSignBoard && _messageVisible) {
            if (_window) _playbackSignBoard->placeOver(_window->getWindowRect());
            _playbackSignBoard->showBoard(args.i2(0), args.ui4(1));
        }
        return true;
    case 0x118: if (_playbackSignBoard) _playbackSignBoard->hide(); return true;
    case 0x119: setDateTimeOsd(args.i2(0), args.ui4(1)); return true;
    case 0x11A: setOsdVisibility(args.ui4(0)); return true;
    case 0x30C: setTitleOsd(args.i2(0)); return true;
    default: return false;
    }
}
