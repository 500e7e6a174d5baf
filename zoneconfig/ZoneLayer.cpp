/*
 * Keeps a layered pop-up on which zones are painted and edited with the mouse. Each paint builds
 * the whole picture off-screen on a magenta ground and copies it in one go, while subclasses draw
 * the zones, lay out the grid and handle the mouse. The size from WM_SIZE is cached and drives
 * painting, layout and the clipping of the rubber band. Layout and zone painting run under _mutex,
 * and every move or resize is reported to the owner, which may put the layer back.
 */
#include "zoneconfig/ZoneLayer.h"

#include <QPainter>
#include <algorithm>

#include "platform/ui/Layered.h"
#include "platform/ui/RepaintRequest.h"
#include "platform/ui/Styles.h"
#include "uikit/WindowAlphaBlender.h"

using namespace platform::ui;
using platform::gfx::CPoint;
using platform::gfx::CRect;

namespace zoneconfig {

void layoutGrid(int32_t width, int32_t height, int32_t columns, int32_t rows,
                const std::function<void(int32_t, const CRect&)>& place) {
    if (width <= 0 || height <= 0 || columns <= 0 || rows <= 0) {
        return;
    }
    const int32_t baseWidth = width / columns;
    const int32_t spareWidth = width % columns;
    const int32_t baseHeight = height / rows;
    const int32_t spareHeight = height % rows;
    for (int32_t r = 0; r < rows; ++r) {
        // The larger cells come first, so a start is either a run of larger cells or all spare
        // pixels plus a run of base cells. A height of 10 in 3 rows has base 3 and spare 1, giving
        // 0-4, 4-7 and 7-10.
        const int32_t y = r < spareHeight ? r * (baseHeight + 1) : spareHeight + r * baseHeight;
        const int32_t h = baseHeight + (r < spareHeight ? 1 : 0);
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t x = c < spareWidth ? c * (baseWidth + 1) : spareWidth + c * baseWidth;
            const int32_t w = baseWidth + (c < spareWidth ? 1 : 0);
            place(r * columns + c, CRect(x, y, x + w, y + h));
        }
    }
}

// Rectangles that merely touch don't meet: one ending at 10 and one starting at 10 compare 10 >
// 10, which is false.
bool meets(const CRect& a, const CRect& b) {
    return std::min(a.right, b.right) > std::max(a.left, b.left) &&
           std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

ZoneLayer::~ZoneLayer() {
    // Unregistered while the handle still exists, so the blender keeps no entry for a destroyed
    // window.
    if (const HWND window = getSafeHwnd()) {
        WindowAlphaBlender::getInstance()->removeWindow(window);
    }
}

bool ZoneLayer::create(CWnd* owner, const CRect& screenRect) {
    if (!CWnd::create(L"", L"", WS_POPUP, screenRect, owner, 0)) {
        return false;
    }
    const CRect client = getClientRect();
    _width = client.width();
    _height = client.height();
    // The window must be layered before the blender gets it, as opacity and colour key work only
    // on layered windows.
    setLayered(*this, true);
    LayerAttributes attributes;
    attributes.flags = LayerAttributes::kKeepOwnAlpha | LayerAttributes::kUseColorKey;
    attributes.alpha = kOpacity;
    attributes.colorKey = kTransparent;
    WindowAlphaBlender::getInstance()->addWindow(getSafeHwnd(), &attributes);
    enabled = true;
    return true;
}

void ZoneLayer::showLayer() {
    // Only a hidden layer is made transparent first; doing so to a visible one would make it
    // blink.
    if (!isWindowVisible()) {
        setLayeredWindowAttributes(*this, 0, 0, LWA_ALPHA);
    }
    showWindow(SW_SHOW);
    WindowAlphaBlender::getInstance()->reapply(getSafeHwnd());
}

CRect ZoneLayer::clientRect() const {
    return CRect(0, 0, _width, _height);
}

void ZoneLayer::repaint(const CRect& rect) {
    if (const HWND window = getSafeHwnd()) {
        requestRepaint(window, rect);
    }
}

void ZoneLayer::startDrag(CPoint point) {
    _dragging = true;
    _start = point;
    // Emptied so that a click without any movement ends with an empty band from endDrag.
    _band = CRect();
}

// Sorts the two corners, so dragging works in every direction, then cuts to the client. From (50,
// 40) to (-10, 60) in a 100 x 50 client the band is (0, 40)-(50, 50). The inner max keeps right
// and bottom from falling below left and top when the drag lies wholly outside.
void ZoneLayer::spanBand(CPoint point) {
    CRect band(std::min(_start.x, point.x), std::min(_start.y, point.y), std::max(_start.x, point.x),
               std::max(_start.y, point.y));
    const CRect client = clientRect();
    band.left = std::max(band.left, client.left);
    band.top = std::max(band.top, client.top);
    band.right = std::max(band.left, std::min(band.right, client.right));
    band.bottom = std::max(band.top, std::min(band.bottom, client.bottom));
    _band = band;
}

CRect ZoneLayer::endDrag() {
    const CRect band = _band;
    _band = CRect();
    _dragging = false;
    _start = CPoint();
    return band;
}

void ZoneLayer::paintBand(platform::gfx::CDC& dc) const {
    // A band that is flat in just one direction is still drawn, as a line.
    if (_band.width() <= 0 && _band.height() <= 0) {
        return;
    }
    QPainter& painter = dc.painter();
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // QPainter's one-pixel outline covers one pixel more than the size it is given, so a band 50
    // wide is drawn with 49. The inverting mode ignores the pen's colour.
    painter.drawRect(_band.left, _band.top, std::max(0, _band.width() - 1), std::max(0, _band.height() - 1));
    painter.restore();
}

QImage ZoneLayer::render() {
    // At least 1 x 1, so there is an image to paint on even while the layer has no area.
    platform::gfx::MemoryDC memory(std::max<int32_t>(1, _width), std::max<int32_t>(1, _height));
    memory.fillSolidRect(clientRect(), kTransparent);
    if (enabled) {
        MutexLock guard(_mutex);
        paintZones(memory);
    }
    return memory.image().copy();
}

// A window manager places a window it maps where it likes: the owner, which knows where its picture is,
// puts the layer back there.
void ZoneLayer::tellOwnerMoved() {
    if (CWnd* owner = getParent()) {
        sendMessage(owner->handle(), WM_LAYER_MOVED, 0, 0);
    }
}

LRESULT ZoneLayer::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        if (auto dc = beginPaint(*this)) {
            const QImage picture = render();
            dc->bitBlt(clientRect(), picture, CPoint(0, 0));
        }
        return 0;
    // Claims the background as erased; a separate erase before each paint would flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE: {
        const LRESULT result = CWnd::windowProc(message, wParam, lParam);
        // Width is in the low 16 bits and height in the next 16: 0x00F00140 means 320 x 240. Both
        // are stored before layout, which works on the client area.
        _width = static_cast<int32_t>(lParam & 0xFFFF);
        _height = static_cast<int32_t>((lParam >> 16) & 0xFFFF);
        {
            MutexLock guard(_mutex);
            layout();
        }
        // Sent after the lock is released: the owner may answer by moving the layer, which can
        // bring another WM_SIZE into this method and take _mutex again.
        tellOwnerMoved();
        return result;
    }
    case WM_MOVE: {
        const LRESULT result = CWnd::windowProc(message, wParam, lParam);
        tellOwnerMoved();
        return result;
    }
    case WM_LBUTTONDOWN:
        handler().mouseDown(wParam, pointOf(lParam));
        break;
    case WM_LBUTTONUP:
        handler().mouseUp(wParam, pointOf(lParam));
        break;
    case WM_MOUSEMOVE:
        handler().mouseMove(wParam, pointOf(lParam));
        break;
    default:
        break;
    }
    return CWnd::windowProc(message, wParam, lParam);
}

} // namespace zoneconfig
