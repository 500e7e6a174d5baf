/*
 * Arranges the camera layers as pages of a square grid and shows their states and pictures through
 * one drawing context. A setter changes its layer, lets it draw if visible and then presents the
 * tile; presenting adds the frames on top and updates the window. Pictures go to their layer under
 * the frame lock, which layout changes and resizes also take. Layers and the icon animator thread
 * share the context, so it is built first and destroyed last.
 */
#include "zirovezo/screen/Screen.h"

#include "basekit/DebugOutput.h"
#include "zirovezo/screen/DirectDrawDrawingContext.h"
#include "zirovezo/screen/DrawingContextException.h"
#include "zirovezo/screen/GdiDrawingContext.h"
#include "zirovezo/screen/IconAnimator.h"

using namespace platform::gfx;

namespace {
constexpr int32_t kMaxCameraCount = 64;
constexpr int32_t kPerCameraLayers = 64;

// The constructor gives any other kind the GDI back-end.
bool isDirectDrawKind(int32_t kind) { return kind == 0 || kind == 1 || kind == 3; }

// Rects that only share an edge do not overlap, so neighbouring tiles are not redrawn with each
// other.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}
} // namespace

Screen::Screen(CSize size, platform::ui::HWND window, const ThemeMaps& themeMaps, int32_t cameraCount,
               int32_t markedIndex, int32_t layout, int32_t contextKind)
    : _contextKind(contextKind), _rect(0, 0, size.cx, size.cy), _themeMaps(themeMaps), _cameraCount(cameraCount),
      _markedIndex(markedIndex), _layout(layout), _dragEnd(size.cx, size.cy) {
    if (isDirectDrawKind(contextKind)) {
        _context = std::make_unique<DirectDrawDrawingContext>(window, size);
    } else {
        _context = std::make_unique<GdiDrawingContext>(window, size);
    }
    try {
        _context->initialize();
    } catch (DrawingContextException&) {
        _context.reset();
        throw;
    }
    // Colours are copied under the same key, so the screen's map and the layers' must number them
    // alike; only the font moves from one key to another.
    ThemeMaps layerMaps;
    for (int32_t key = CameraLayer::BackgroundColor; key <= CameraLayer::DraggingBorderColor; ++key) {
        layerMaps.setColor(key, themeMaps.getColor(key));
    }
    layerMaps.setFont(CameraLayer::OsdFont, themeMaps.getFont(OsdFont));
    // Every place gets a layer, so an index within range needs no null test. Those past the camera
    // count start as spare, without icon, image or frames.
    for (int32_t i = 0; i < kLayerCount; ++i) {
        const bool inUse = i < cameraCount;
        _layers[i] = std::make_unique<CameraLayer>(this, layerMaps, i,
                                                   inUse ? CameraLayer::VideoInactive : CameraLayer::VideoSpare);
        if (inUse) {
            _layers[i]->setPtzIcon(themeMaps.getImage(PtzIconImage), themeMaps.getColor(PtzIconColorKey));
            _layers[i]->setNoSignalImage(themeMaps.getImage(NoSignalImage));
            _layers[i]->setStatusFrames(static_cast<const ImageList*>(themeMaps.getObject(StatusFrames)));
        }
    }
    for (int32_t i = 0; i < kLayerCount; ++i) {
        // The layers form a ring: the last one's next is the first.
        _layers[i]->setNext(_layers[(i + 1) % kLayerCount].get());
    }
    layOut(_layout);
    showPageOf(_markedIndex);
    // A marked index outside the layers gives null here and marks nothing.
    if (CameraLayer* marked = getLayer(_markedIndex)) {
        marked->mark(true);
    }
    // Comes last, because from here on another thread draws on the context.
    IconAnimator::instance().setTarget(_context.get());
    IconAnimator::instance().start();
}

Screen::~Screen() {
    IconAnimator& animator = IconAnimator::instance();
    animator.halt();
    // The animator must not walk items of a context about to go; another screen may start it again.
    if (animator.getTarget() == _context.get()) {
        animator.setTarget(nullptr);
    }
    // The layers go before the context they draw on.
    for (auto& layer : _layers) {
        layer.reset();
    }
    _context.reset();
}

CameraLayer* Screen::getLayer(int32_t index) const {
    return index >= 0 && index < kLayerCount ? _layers[index].get() : nullptr;
}

// Layout 0 is a single tile, 1 is 2 by 2 and 7 is 8 by 8; a value out of range gives 4 by 4.
int32_t Screen::tilesPerSide(int32_t layout) { return layout >= 0 && layout <= 7 ? layout + 1 : 4; }

void Screen::layOut(int32_t layout) {
    const int32_t n = tilesPerSide(layout);
    const int32_t width = _rect.width();
    const int32_t height = _rect.height();
    const int32_t w = width / n;
    const int32_t h = height / n;
    const int32_t perPage = n * n;
    // Rounded up, so a part-filled page counts: 17 cameras at 16 a page give 1 + 1 = 2.
    const int32_t pages = _cameraCount / perPage + (_cameraCount % perPage ? 1 : 0);
    for (int32_t p = 0; p < pages; ++p) {
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t k = 0; k < n; ++k) {
                const int32_t index = p * perPage + j * n + k;
                // The last page is laid out in full and can run past the layers: 64 cameras at 7 a
                // side make 2 pages of 49, which is 98 places.
                if (index >= kLayerCount) {
                    continue;
                }
                // The last column takes the remainder less one pixel: a width of 642 at 4 a side
                // gives tiles of 160 and a last one of 2 + 160 - 1 = 161. The last row does the
                // same with the height.
                const int32_t tileWidth = k == n - 1 ? width % n + w - 1 : w;
                const int32_t tileHeight = j == n - 1 ? height % n + h - 1 : h;
                // Tiles at the same place on different pages get the same rect; showPageOf decides
                // which of them is visible.
                _layers[index]->setRect(Rect(k * w, j * h, tileWidth, tileHeight));
            }
        }
    }
}

void Screen::showPageOf(int32_t index) {
    const int32_t perPage = tilesPerSide(_layout) * tilesPerSide(_layout);
    // Integer division finds the page's first camera: index 20 at 16 a page gives 16, so layers 16
    // to 31 are shown.
    const int32_t first = (index / perPage) * perPage;
    for (int32_t i = 0; i < kLayerCount; ++i) {
        _layers[i]->setVisible(i >= first && i <= first + perPage - 1);
    }
}

void Screen::repaint(const Rect& rect) {
    const bool selection = _context->isSelectionVisible();
    // Borders are redrawn only where a layer meets the rect, and only for kind 2 or while a
    // selection is shown.
    if (_contextKind == 2 || selection) {
        for (auto& layer : _layers) {
            if (overlaps(layer->getRect(), rect)) {
                layer->markDirty(CameraLayer::kBorderBit);
                layer->draw();
            }
        }
    }
    if (_context->getOsdRepaintState() == 1) {
        // Put back to rest before drawing, so one recovery from a failed picture causes one full
        // redraw.
        _context->setOsdRepaintState(-1);
        for (auto& layer : _layers) {
            layer->markDirty(CameraLayer::kWhollyDirty);
            layer->draw();
        }
        debugPrintln("osd Repaint~~~");
    }
    // The frames lie over the tiles, so they are drawn after the layers and before the window is
    // updated.
    presentFrames();
    _context->update(rect);
}

void Screen::presentFrames() {
    if (_draggingBorder) {
        _context->drawFrame(Rect(0, 0, _rect.width() - 1, _rect.height() - 1),
                            _themeMaps.getColor(CameraLayer::DraggingBorderColor));
    }
    if (_context->isSelectionVisible()) {
        const CRect selection = _context->getSelectionRect();
        // The band is drawn in window pixels, but its size is judged by the part of the picture it
        // covers. The colour tells whether that part is large enough.
        const bool enough = largeEnough(selectionInPicture(selection));
        _context->drawFrame(Rect(selection),
                            enough ? _themeMaps.getColor(CameraLayer::MarkedBorderColor) : kSmallSelectionColor);
    }
}

// Unlike the overload with a rect, this redraws the border of every layer whatever the back-end,
// and does not look at the on-screen display's repaint state.
void Screen::repaint() {
    for (auto& layer : _layers) {
        layer->markDirty(CameraLayer::kBorderBit);
        layer->draw();
    }
    presentFrames();
    _context->beginUpdate(Rect(_rect));
    _context->update(Rect(_rect));
}

void Screen::repaintAll() {
    for (auto& layer : _layers) {
        layer->markDirty(CameraLayer::kWhollyDirty);
    }
    repaint();
}

// A count outside 1 to 64 is ignored. Tile rects are not recomputed here, and layers that come
// into use keep their status.
void Screen::setCameraCount(int32_t count) {
    if (count < 1 || count > kMaxCameraCount) {
        return;
    }
    _cameraCount = count;
    for (int32_t i = count; i < kLayerCount; ++i) {
        _layers[i]->setVideoStatus(CameraLayer::VideoSpare);
    }
}

void Screen::setMarkedCamera(int32_t index) {
    if (index < 0 || index >= _cameraCount) {
        return;
    }
    const int32_t perPage = tilesPerSide(_layout) * tilesPerSide(_layout);
    // Pages differ when the quotients do: at 16 a page, going from camera 3 to 15 stays on page 0,
    // while going to 16 turns to page 1 and clears every layer.
    if (index / perPage != _markedIndex / perPage) {
        showPageOf(index);
        for (auto& layer : _layers) {
            layer->clear();
        }
    }
    _markedIndex = index;
    _layers[index]->mark(true);
    // The zoom does not carry over to the newly marked camera.
    if (_zoomed) {
        resetZoom();
    }
}

void Screen::setLayout(int32_t layout) {
    // drawPicture takes the same lock, so no picture is drawn while the tiles are half moved.
    MutexLock frame(_context->frameMutex());
    const int32_t previous = _layout;
    _layout = layout;
    layOut(layout);
    showPageOf(_markedIndex);
    for (auto& layer : _layers) {
        layer->clear();
    }
    // Layout 0 is the single tile; its zoom is dropped even when the new layout is 0 again.
    if (previous == 0) {
        resetZoom();
    }
    _context->beginUpdate(Rect(_rect));
    _context->update(Rect(_rect));
}

void Screen::setDragMark(int32_t index) {
    if (index >= 0 && index < _cameraCount) {
        _layers[index]->dragMark(true);
    }
}

void Screen::clearDragMarks() {
    for (int32_t i = 0; i < _cameraCount; ++i) {
        _layers[i]->dragMark(false);
    }
}

int32_t Screen::hitTest(CPoint point) const {
    for (int32_t i = 0; i < _cameraCount && i < kLayerCount; ++i) {
        const CameraLayer& layer = *_layers[i];
        // Visibility must be tested too, because tiles of other pages have the same rects.
        if (layer.isVisible() && layer.getRect().toCRect().contains(point)) {
            return i;
        }
    }
    return -1;
}

std::wstring Screen::getTitle(int32_t index) const {
    return index >= 0 && index < _cameraCount ? _layers[index]->getTitle() : std::wstring();
}

// Does not check the index; callers do so first.
void Screen::presentTile(int32_t index) { repaint(_layers[index]->getRect()); }

void Screen::setVideoStatus(int32_t status, int32_t index) {
    CameraLayer* layer = getLayer(index);
    if (!layer) {
        return;
    }
    layer->setVideoStatus(status);
    // An inactive layer is cleared and presented even when it is not visible; a visible one is
    // then drawn and presented again below.
    if (status == CameraLayer::VideoInactive) {
        layer->clear();
        presentTile(index);
    }
    if (layer->isVisible()) {
        layer->draw();
        presentTile(index);
    }
}

void Screen::setConnectionState(int32_t state, int32_t index) {
    // The limit is the number of per-camera layers, not the camera count, so a layer past the
    // count can be given a state as well.
    if (index < 0 || index >= kPerCameraLayers) {
        return;
    }
    CameraLayer& layer = *_layers[index];
    layer.setConnectionState(state);
    if (layer.isVisible()) {
        layer.draw();
        // At other covert levels the layer is drawn, but its tile is not presented from here.
        if (layer.getCovertLevel() == 1) {
            presentTile(index);
        }
    }
}

void Screen::setCovertLevel(int32_t level, int32_t index) {
    if (index < 0 || index >= _cameraCount) {
        return;
    }
    CameraLayer& layer = *_layers[index];
    layer.setCovertLevel(level);
    if (layer.isVisible()) {
        layer.draw();
        // Presented at whatever level, unlike the connection state, the PTZ mark and the time.
        presentTile(index);
    }
}

void Screen::setPtzMark(int32_t index, bool on) {
    if (index < 0 || index >= _cameraCount) {
        return;
    }
    CameraLayer& layer = *_layers[index];
    layer.setPtzMark(on ? 1 : 0);
    if (layer.isVisible()) {
        layer.draw();
        if (layer.getCovertLevel() == 1) {
            presentTile(index);
        }
    }
}

void Screen::setTitle(const std::wstring& text, int32_t index) {
    if (index < 0 || index >= kPerCameraLayers) {
        return;
    }
    CameraLayer& layer = *_layers[index];
    // The same text again needs no drawing; setDateTime does likewise with an unchanged time.
    if (layer.getTitle() == text) {
        return;
    }
    layer.setTitle(text);
    if (layer.isVisible()) {
        layer.draw();
        presentTile(index);
    }
}

void Screen::setDateTime(int32_t index, const DateTime& value) {
    if (index < 0 || index >= kPerCameraLayers) {
        return;
    }
    CameraLayer& layer = *_layers[index];
    if (layer.getDateTime() == value) {
        return;
    }
    layer.setDateTime(value);
    if (layer.isVisible()) {
        layer.draw();
        if (layer.getCovertLevel() == 1) {
            presentTile(index);
        }
    }
}

void Screen::drawPicture(int32_t index, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                         int32_t height, int32_t aspectWidth, int32_t aspectHeight, int32_t format,
                         const DrawingContext::PlaneRows& rows) {
    if (index < 0 || index >= kPerCameraLayers) {
        return;
    }
    MutexLock frame(_context->frameMutex());
    _layers[index]->drawPicture(y, u, v, width, height, aspectWidth, aspectHeight, format, rows);
}

void Screen::scalePicture(int32_t index, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                          int32_t height, int32_t aspectWidth, int32_t aspectHeight, int32_t format,
                          const DrawingContext::PlaneRows& rows) {
    if (index < 0 || index >= kPerCameraLayers) {
        return;
    }
    // Runs without the frame lock, so scaling does not hold up other pictures. The tile may move
    // meanwhile; a picture scaled ahead is used only if its rect still matches when it is drawn.
    _layers[index]->scalePicture(y, u, v, width, height, aspectWidth, aspectHeight, format, rows);
}

void Screen::drawYV12(int32_t index, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                      int32_t height, int32_t aspectWidth, int32_t aspectHeight, const DrawingContext::PlaneRows& rows) {
    drawPicture(index, y, u, v, width, height, aspectWidth, aspectHeight, DrawingContext::ImagePixelFormatYV12, rows);
}

void Screen::drawYV16(int32_t index, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                      int32_t height, int32_t aspectWidth, int32_t aspectHeight, const DrawingContext::PlaneRows& rows) {
    drawPicture(index, y, u, v, width, height, aspectWidth, aspectHeight, DrawingContext::ImagePixelFormatYV16, rows);
}

void Screen::drawHardwareFrame(int32_t index, uintptr_t a, uintptr_t b, uintptr_t c, int32_t aspectWidth,
                               int32_t aspectHeight) {
    if (index < 0 || index >= kPerCameraLayers) {
        return;
    }
    MutexLock frame(_context->frameMutex());
    _layers[index]->drawHardwareFrame(a, b, c, aspectWidth, aspectHeight);
}

// Resets the parts chosen by the flags. It does not update the window itself; resetAll does that
// once for all layers and resetCamera for one tile.
void Screen::resetLayer(CameraLayer& layer, uint32_t flags) {
    if (flags & ResetVideoStatus) {
        layer.setVideoStatus(CameraLayer::VideoInactive);
    }
    if (flags & ResetConnectionState) {
        layer.setConnectionState(CameraLayer::NotConnected);
    }
    if (flags & ResetCovertLevel) {
        layer.setCovertLevel(0);
    }
    if (flags & ResetPictureDrawn) {
        layer.forgetPicture();
    }
    if (flags & ResetPtzMark) {
        layer.setPtzMark(0);
    }
    if (flags & ResetVoiceMark) {
        layer.setVoiceMark(0);
    }
    if (flags & ResetTitle) {
        // The default title is the camera's number counted from 1, so index 0 becomes "1".
        const std::wstring number = std::to_wstring(layer.getIndex() + 1);
        if (layer.getTitle() != number) {
            layer.setTitle(number);
        }
    }
    if (flags & ResetDateTime) {
        layer.setDateTime(DateTime::invalid());
    }
    // Done whatever the flags, and after the resets.
    layer.clear();
}

void Screen::resetAll(uint32_t flags) {
    for (auto& layer : _layers) {
        resetLayer(*layer, flags);
    }
    _context->update(Rect(_rect));
}

void Screen::resetCamera(int32_t index, uint32_t flags) {
    if (index < 0 || index >= kPerCameraLayers) {
        return;
    }
    resetLayer(*_layers[index], flags);
    _context->update(_layers[index]->getRect());
}

void Screen::resize(CSize size, platform::ui::HWND window) {
    // The same size with a new window still goes on, so that the back-end can adopt the window.
    if (size == _rect.size() && !window) {
        return;
    }
    {
        MutexLock frame(_context->frameMutex());
        _rect = CRect(0, 0, size.cx, size.cy);
        // The GDI back-end starts a new size with a black picture, so the layers are marked wholly
        // dirty below. They are not drawn here; that is left to a later repaint.
        _context->resize(size, window);
        layOut(_layout);
        for (auto& layer : _layers) {
            layer->markDirty(CameraLayer::kWhollyDirty);
        }
    }
    if (_zoomed) {
        resetZoom();
    }
}

void Screen::swapCameras(int32_t a, int32_t b) {
    // Both must be cameras in use, so a spare layer is not swapped in.
    if (a < 0 || a >= _cameraCount || b < 0 || b >= _cameraCount) {
        return;
    }
    _layers[a]->swap(*_layers[b]);
    _layers[a]->clear();
    _layers[b]->clear();
}

void Screen::setDateTimeOsd(const Font* font, int32_t horizontal, int32_t vertical) {
    for (int32_t i = 0; i < kPerCameraLayers; ++i) {
        _layers[i]->setDateTimeFont(font);
        // The layer takes the vertical alignment first, the reverse of this method's own
        // parameters.
        _layers[i]->setDateTimeAlignment(vertical, horizontal);
    }
}
