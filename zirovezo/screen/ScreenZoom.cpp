// Digital zoom of the marked tile: the rubber band, panning and wheel steps.
#include <cstdlib>

#include "zirovezo/screen/Screen.h"

using namespace platform::gfx;

namespace {
constexpr int32_t kWheelStep = 16;
// A zoom rect must reach a thirtieth of the picture on both axes: at least 64 x 36 pixels of a
// 1920 x 1080 picture.
constexpr int32_t kMinimumShare = 30;
constexpr int32_t kBandMargin = 10;

CRect normalised(CPoint a, CPoint b) {
    return CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// Moves the rect inside (a, b, c, d), one axis at a time, limiting the far edge.
CRect clampInto(CRect r, const CRect& bounds) {
    // A rect that crosses an edge is shifted back at its full size. It is cut only when it is
    // larger than the bounds: -10..90 in 0..50 first becomes 0..100, then 0..50.
    if (r.left < bounds.left) {
        r.right += bounds.left - r.left;
        r.left = bounds.left;
        r.right = std::min(r.right, bounds.right);
    } else if (r.right > bounds.right) {
        r.left -= r.right - bounds.right;
        r.right = bounds.right;
        r.left = std::max(r.left, bounds.left);
    }
    if (r.top < bounds.top) {
        r.bottom += bounds.top - r.top;
        r.top = bounds.top;
        r.bottom = std::min(r.bottom, bounds.bottom);
    } else if (r.bottom > bounds.bottom) {
        r.top -= r.bottom - bounds.bottom;
        r.bottom = bounds.bottom;
        r.top = std::max(r.top, bounds.top);
    }
    return r;
}

bool insideFromTopLeft(const Rect& p, int32_t x, int32_t y) { return p.toCRect().contains(CPoint(x, y)); }
} // namespace

Rect Screen::pictureRect() const { return _layers[_markedIndex]->getPictureRect(); }

CSize Screen::pictureSize() const {
    const CameraLayer& layer = *_layers[_markedIndex];
    return CSize(layer.getPictureWidth(), layer.getPictureHeight());
}

bool Screen::largeEnough(const CRect& rect) const {
    const CSize size = pictureSize();
    // Without a picture no zoom rect can be drawn from.
    if (size.cx == 0 || size.cy == 0) {
        return false;
    }
    return rect.width() >= size.cx / kMinimumShare && rect.height() >= size.cy / kMinimumShare;
}

CRect Screen::selectionInPicture(const CRect& selection) const {
    const Rect p = pictureRect();
    const CSize size = pictureSize();
    CRect r = selection;
    if (p.x == 0) {
        r.top -= p.y;
        r.bottom -= p.y;
    } else if (p.y == 0) {
        r.left -= p.x;
        r.right -= p.x;
    }
    // Keeps the divisions below from dividing by zero while the picture has no area on the screen.
    if (p.width <= 0 || p.height <= 0) {
        return CRect();
    }
    // Multiplying before dividing keeps the precision: with a 1920 pixel wide picture shown 640
    // wide, an edge at 100 lands on 300.
    return CRect(r.left * size.cx / p.width, r.top * size.cy / p.height, r.right * size.cx / p.width,
                 r.bottom * size.cy / p.height);
}

// Returns the drag's end moved so that the band gets the shown picture's aspect, by lengthening
// the side that is too short. In a 640 x 480 picture a drag from (100,100) to (300,150) ends at
// (300,250).
CPoint Screen::constrain(CPoint end) const {
    const Rect p = pictureRect();
    const CPoint s = _dragStart;
    // A drag along one axis has no area to shape, so its end is returned as it is, and mouseMove
    // then skips the empty selection.
    if (end.x == s.x || end.y == s.y || p.width <= 0 || p.height <= 0) {
        return end;
    }
    const int64_t a = p.width, b = p.height;
    const int64_t dx = std::abs(end.x - s.x), dy = std::abs(end.y - s.y);
    const int32_t signX = end.x > s.x ? 1 : -1;
    const int32_t signY = end.y > s.y ? 1 : -1;
    // Comparing the cross products in 64 bits tells which side is too short without rounding a
    // ratio.
    if (a * dy == b * dx) {
        return end;
    }
    CPoint e = end;
    if (a * dy < b * dx) {
        e.y = s.y + signY * static_cast<int32_t>(b * dx / a);
        const int32_t edge = signY > 0 ? p.bottom() : p.y;
        // If the lengthened side leaves the picture, it stops at the edge and the other side is
        // shortened to match. A drag from (100,400) to (300,450) in a 640 x 480 picture at the
        // origin would end at y 550, so it ends at (206,480).
        if ((signY > 0 && e.y > edge) || (signY < 0 && e.y < edge)) {
            e.y = edge;
            e.x = s.x + signX * static_cast<int32_t>(a * std::abs(edge - s.y) / b);
        }
    } else {
        e.x = s.x + signX * static_cast<int32_t>(a * dy / b);
        const int32_t edge = signX > 0 ? p.right() : p.x;
        if ((signX > 0 && e.x > edge) || (signX < 0 && e.x < edge)) {
            e.x = edge;
            e.y = s.y + signY * static_cast<int32_t>(b * std::abs(edge - s.x) / a);
        }
    }
    return e;
}

void Screen::mouseDown(int32_t x, int32_t y) {
    // A press outside the picture leaves _buttonDown unset, so the moves that follow it do
    // nothing.
    if (!insideFromTopLeft(pictureRect(), x, y)) {
        return;
    }
    if (_zoomed) {
        _panPoint = CPoint(x, y);
    } else {
        _dragStart = CPoint(x, y);
        _context->setSelectionVisible(false);
    }
    _buttonDown = true;
}

void Screen::mouseMove(int32_t x, int32_t y) {
    const Rect p = pictureRect();
    if (!_buttonDown || !insideFromTopLeft(p, x, y)) {
        return;
    }
    // Set only by a move, so that a click without movement neither zooms nor pans in mouseUp.
    _dragging = true;
    if (_zoomed) {
        // Previous minus current position makes the picture follow the pointer: 5 pixels to the
        // right shift the zoom rect 5 to the left. The anchor then moves along, so each call pans
        // only by the latest step.
        pan(_panPoint.x - x, _panPoint.y - y);
        _panPoint = CPoint(x, y);
        return;
    }
    _dragEnd = constrain(CPoint(x, y));
    const CRect selection = normalised(_dragStart, _dragEnd);
    if (selection.width() == 0 || selection.height() == 0) {
        return;
    }
    _context->setSelectionVisible(true);
    _context->setSelectionRect(selection);
    MutexLock guard(_mutex);
    // The margin shrinks near the left and top so that the cleared area never starts below 0. With
    // the band at x 4 it is 4 pixels wide, on the right side too.
    const int32_t mx = std::min(kBandMargin, selection.left);
    const int32_t my = std::min(kBandMargin, selection.top);
    const CRect margin(selection.left - mx, selection.top - my, std::min(selection.right + mx, p.right()),
                       std::min(selection.bottom + my, p.bottom()));
    _context->clear(Rect(margin));
    _context->redrawImage();
    _layers[_markedIndex]->markDirty(CameraLayer::kWhollyDirty);
    repaint();
}

void Screen::mouseUp(int32_t x, int32_t y) {
    if (_buttonDown && _dragging) {
        const Rect p = pictureRect();
        if (_zoomed) {
            // Pans by what is left since the last mouseMove; with nothing left, pan returns
            // without redrawing.
            pan(_panPoint.x - x, _panPoint.y - y);
        } else {
            _dragEnd = constrain(CPoint(x, y));
            const CRect zoom = selectionInPicture(normalised(_dragStart, _dragEnd));
            // Too small a selection just removes the band and leaves the whole picture shown.
            if (!largeEnough(zoom)) {
                _zoomed = false;
                _context->setZoomed(false);
                _context->setSelectionVisible(false);
            } else {
                _context->setZoomRect(zoom);
                _context->setZoomed(true);
                _context->setSelectionVisible(false);
                _zoomed = true;
            }
            MutexLock guard(_mutex);
            _context->clear(p);
            _context->redrawImage();
            _layers[_markedIndex]->markDirty(CameraLayer::kWhollyDirty);
            repaint();
            _panPoint = CPoint(-1, -1);
            _dragStart = CPoint(p.x, p.y);
            _dragEnd = CPoint(p.right(), p.bottom());
        }
    }
    // Cleared on every release, wherever it happens, so that the next press starts a new drag.
    _dragging = false;
    _buttonDown = false;
}

void Screen::mouseWheel(int32_t delta, int32_t x, int32_t y) {
    if (!insideFromTopLeft(pictureRect(), x, y) || delta == 0) {
        return;
    }
    // Only the sign of delta counts. A negative one narrows the zoom rect and so magnifies; a
    // positive one widens it.
    zoomStep(delta < 0 ? kWheelStep : -kWheelStep);
}

// Drops an active zoom, or else a visible rubber band. The band case clears and repaints the whole
// screen, the zoom case only the picture's rect and only while its video is active. Either way a
// drag in progress ends.
void Screen::resetZoom() {
    if (_zoomed) {
        _context->setZoomed(false);
        _context->setSelectionVisible(false);
        _zoomed = false;
        if (_layers[_markedIndex]->getVideoStatus() == CameraLayer::VideoActive) {
            _context->redrawImage();
            repaint(pictureRect());
        }
    } else if (_context->isSelectionVisible()) {
        _context->setSelectionVisible(false);
        _zoomed = false;
        _context->clear(Rect(_rect));
        _context->redrawImage();
        repaint(Rect(_rect));
    }
    _dragging = false;
    _buttonDown = false;
}

void Screen::showZoom() {
    _context->redrawImage();
    repaint();
}

void Screen::pan(int32_t dx, int32_t dy) {
    const CSize size = pictureSize();
    if (!_zoomed || (dx == 0 && dy == 0) || size.cx == 0 || size.cy == 0) {
        return;
    }
    CRect zoom = _context->getZoomRect();
    if (zoom.isEmpty()) {
        return;
    }
    zoom.offset(dx, dy);
    // At the picture's edge the rect stops without shrinking, so panning keeps the magnification.
    _context->setZoomRect(clampInto(zoom, CRect(0, 0, size.cx, size.cy)));
    _context->setZoomed(true);
    _context->setSelectionVisible(false);
    showZoom();
}

void Screen::zoomStep(int32_t d) {
    const CSize size = pictureSize();
    if (size.cx == 0 || size.cy == 0) {
        return;
    }
    const CRect whole(0, 0, size.cx, size.cy);
    // The rect d pixels narrower on each side (wider for a negative d), its height kept to the picture's
    // aspect, each vertical side moved by half the difference.
    auto stepped = [&](CRect r) {
        // For a whole picture of 1920 x 1080 and d = 16 the width becomes 1888 and the height
        // 1062, so half is 9 and the rect is (16,9,1904,1071).
        const int32_t height = (r.width() - 2 * d) * size.cy / size.cx;
        const int32_t half = (r.height() - height) / 2;
        r.left += d;
        r.right -= d;
        r.top += half;
        r.bottom -= half;
        return r;
    };
    if (!_zoomed) {
        // The whole picture cannot be widened, so only a narrowing step starts a zoom.
        if (d <= 0) {
            return;
        }
        _context->setZoomRect(stepped(whole));
        _context->setZoomed(true);
        _zoomed = true;
        showZoom();
        return;
    }
    CRect zoom = _context->getZoomRect();
    if (zoom.isEmpty()) {
        return;
    }
    zoom = stepped(zoom);
    // Only widening can push a side past the picture. A rect near an edge slides back inside, and
    // one that outgrows the picture is cut to it.
    if (d < 0) {
        zoom = clampInto(zoom, whole);
    }
    // Widening back to the full picture ends the zoom: (16,9,1904,1071) with d = -16 gives
    // (0,0,1920,1080) again.
    if (zoom == whole) {
        _context->setZoomed(false);
        _zoomed = false;
        showZoom();
        return;
    }
    // The limit of magnification: the step is dropped and the previous rect stays in use.
    if (!largeEnough(zoom)) {
        return;
    }
    _context->setZoomRect(zoom);
    showZoom();
}
