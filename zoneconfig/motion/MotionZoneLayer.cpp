/*
 * Keeps a grid of on/off cells that is loaded and read as bytes and edited with the mouse in
 * between. The grid occupies the first columns x rows entries of a buffer sized once for the
 * largest grid. A press starts a drag, moves extend it and the release ends it; the mode decides
 * which of these steps writes cells. Loading, reading and the mouse handlers lock the mutex, while
 * layout, painting and setCellAt take no lock of their own.
 */
#include "zoneconfig/motion/MotionZoneLayer.h"

#include <QPainter>
#include <algorithm>

using platform::gfx::CPoint;
using platform::gfx::CRect;

namespace zoneconfig {
namespace {
constexpr platform::gfx::ARGB kOnColor = 0xFFFFFFFF;
constexpr QRgb kOnOutline = 0xFF404040;

bool holds(const CRect& rect, CPoint point) {
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}
} // namespace

MotionZoneLayer::MotionZoneLayer() : _cells(kCapacity) {}

bool MotionZoneLayer::setCells(int32_t columns, int32_t rows, const uint8_t* cells) {
    // The product is taken in 64 bits because 65536 x 65536 would overflow 32. A zero side is
    // accepted and gives an empty grid.
    if (columns < 0 || rows < 0 || static_cast<int64_t>(columns) * rows > kCapacity) {
        return false;
    }
    MutexLock guard(_mutex);
    // The rectangles depend on the grid's shape, so a reload of the same shape only overwrites the
    // on flags.
    if (columns != _columns || rows != _rows) {
        _columns = columns;
        _rows = rows;
        layout();
    }
    for (int32_t i = 0; i < count(); ++i) {
        _cells[static_cast<size_t>(i)].on = cells[i] != 0;
    }
    return true;
}

// The caller's buffer needs room for columns x rows bytes; kCapacity bytes are enough for every
// grid setCells accepts.
void MotionZoneLayer::getCells(uint8_t* cells, int32_t& columns, int32_t& rows) {
    MutexLock guard(_mutex);
    columns = _columns;
    rows = _rows;
    for (int32_t i = 0; i < count(); ++i) {
        cells[i] = _cells[static_cast<size_t>(i)].on ? 0xFF : 0x00;
    }
}

std::vector<MotionZoneLayer::Cell> MotionZoneLayer::cells() {
    MutexLock guard(_mutex);
    return std::vector<Cell>(_cells.begin(), _cells.begin() + count());
}

void MotionZoneLayer::layout() {
    const CRect client = clientRect();
    layoutGrid(client.width(), client.height(), _columns, _rows,
               [&](int32_t index, const CRect& cell) { _cells[static_cast<size_t>(index)].rect = cell; });
}

void MotionZoneLayer::setCellAt(CPoint point) {
    for (int32_t i = 0; i < count(); ++i) {
        Cell& cell = _cells[static_cast<size_t>(i)];
        // The right and bottom edges are exclusive: a cell from 0 to 10 holds 9 but not 10, so
        // cells sharing an edge never both match.
        if (holds(cell.rect, point)) {
            if (cell.on != value) {
                cell.on = value;
                modified = true;
                repaint(cell.rect);
            }
            return;
        }
    }
}

void MotionZoneLayer::mouseDown(platform::ui::WPARAM, CPoint point) {
    if (!isWindowVisible()) {
        return;
    }
    MutexLock guard(_mutex);
    setFocus();
    if (mode == All) {
        bool changed = false;
        for (int32_t i = 0; i < count(); ++i) {
            Cell& cell = _cells[static_cast<size_t>(i)];
            // The comparison has to come before the write below, which would hide the difference.
            changed = changed || cell.on != value;
            cell.on = value;
        }
        if (changed) {
            modified = true;
        }
        repaintAll();
        return;
    }
    setCapture();
    startDrag(point);
    if (mode == Block) {
        setCellAt(point);
    }
}

void MotionZoneLayer::mouseMove(platform::ui::WPARAM, CPoint point) {
    MutexLock guard(_mutex);
    if (!_dragging) {
        return;
    }
    spanBand(point);
    if (mode == Block) {
        // Captured moves can lie outside the window; those search no cell.
        if (holds(clientRect(), point)) {
            setCellAt(point);
        }
    } else if (mode == Rectangle) {
        repaintAll();
    }
}

void MotionZoneLayer::mouseUp(platform::ui::WPARAM, CPoint) {
    MutexLock guard(_mutex);
    if (!_dragging) {
        return;
    }
    // The drag ends in each mode, but only a rectangle still has cells to write; block mode wrote
    // its own during the press and the moves.
    const CRect band = endDrag();
    releaseCapture();
    if (mode != Rectangle) {
        return;
    }
    bool changed = false;
    for (int32_t i = 0; i < count(); ++i) {
        Cell& cell = _cells[static_cast<size_t>(i)];
        if (meets(cell.rect, band) && cell.on != value) {
            cell.on = value;
            changed = true;
        }
    }
    if (changed) {
        modified = true;
    }
    // Repaints even when no cell changed, because the band has to disappear.
    repaintAll();
}

void MotionZoneLayer::paintZones(platform::gfx::CDC& dc) {
    QPainter& painter = dc.painter();
    for (int32_t i = 0; i < count(); ++i) {
        const Cell& cell = _cells[static_cast<size_t>(i)];
        if (!cell.on) {
            continue;
        }
        // A tenth is left free on each side, at least one pixel: a cell 23 wide gets 2, one 5 wide
        // gets 1 instead of 0.
        const int32_t insetX = std::max(1, cell.rect.width() / 10);
        const int32_t insetY = std::max(1, cell.rect.height() / 10);
        const CRect inset(cell.rect.left + insetX, cell.rect.top + insetY, cell.rect.right - insetX,
                          cell.rect.bottom - insetY);
        dc.fillRect(inset, kOnColor);
        painter.setPen(QPen(QColor::fromRgba(kOnOutline), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(inset.left, inset.top, inset.width() - 1, inset.height() - 1);
    }
    if (mode == Rectangle) {
        paintBand(dc);
    }
}

} // namespace zoneconfig
