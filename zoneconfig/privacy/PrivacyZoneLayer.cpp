/*
 * Keeps the privacy zones twice, as shown on screen and in picture pixels, over a grid of cells.
 * The grid must be set before the zones, because it brings the maximum that limits them. A drag
 * only spans a band; the release applies it, adding a zone or removing zones according to the mode
 * at that moment. The public methods that touch this state and the mouse handlers lock the mutex,
 * while addZone, removeZones, layout and paintZones do not.
 */
#include "zoneconfig/privacy/PrivacyZoneLayer.h"

#include <QPainter>

using platform::gfx::CPoint;
using platform::gfx::CRect;

namespace zoneconfig {
namespace {
constexpr platform::gfx::ARGB kZoneColor = 0xFF008000;
constexpr QRgb kCellOutline = 0xFF808080;
} // namespace

bool PrivacyZoneLayer::acceptsGrid(int32_t pictureWidth, int32_t pictureHeight, int32_t cellWidth,
                                   int32_t cellHeight) {
    if (pictureWidth < 0 || pictureHeight < 0) {
        return false;
    }
    // A cell size of zero or less is accepted and means no grid; setGrid then makes no cells.
    if (cellWidth <= 0 || cellHeight <= 0) {
        return true;
    }
    // With a 1920 x 1080 picture, cells of 8 x 8 give 240 x 135 = 32400 and pass; cells of 4 x 4
    // give 129600 and are refused.
    return static_cast<int64_t>(pictureWidth / cellWidth) * (pictureHeight / cellHeight) <= kMaxCells;
}

void PrivacyZoneLayer::setGrid(int32_t pictureWidth, int32_t pictureHeight, int32_t cellWidth, int32_t cellHeight,
                               int32_t maximum) {
    MutexLock guard(_mutex);
    _pictureWidth = pictureWidth;
    _pictureHeight = pictureHeight;
    _cellWidth = cellWidth;
    _cellHeight = cellHeight;
    _maximum = maximum;
    const bool cellSize = cellWidth > 0 && cellHeight > 0;
    // Only whole cells count: 1080 / 16 gives 67 rows, and the last 8 picture lines belong to no
    // cell.
    _columns = cellSize ? pictureWidth / cellWidth : 0;
    _rows = cellSize ? pictureHeight / cellHeight : 0;
    // The list must have its full size before layout, which writes the rectangles by index.
    _cells.assign(static_cast<size_t>(_columns) * _rows, CRect());
    layout();
}

void PrivacyZoneLayer::layout() {
    if (_cellWidth == 0 || _cellHeight == 0 || _pictureWidth == 0 || _pictureHeight == 0 || _columns == 0 ||
        _rows == 0) {
        return;
    }
    const CRect client = clientRect();
    layoutGrid(client.width(), client.height(), _columns, _rows,
               [&](int32_t index, const CRect& cell) { _cells[static_cast<size_t>(index)] = cell; });
}

void PrivacyZoneLayer::setZones(const std::vector<std::array<uint16_t, 4>>& zones, int32_t divisor) {
    MutexLock guard(_mutex);
    _zones.clear();
    for (const auto& zone : zones) {
        if (static_cast<int32_t>(_zones.size()) >= _maximum) {
            break;
        }
        // Position and size are divided separately, rounding down: x 101 and width 99 at divisor 2
        // give 50 to 99. The original numbers are kept beside the result, so the rounding never
        // reaches what getZones returns. The divisor must not be zero.
        const int32_t x = zone[0] / divisor;
        const int32_t y = zone[1] / divisor;
        _zones.push_back({CRect(x, y, x + zone[2] / divisor, y + zone[3] / divisor), zone});
    }
}

std::vector<std::array<uint16_t, 4>> PrivacyZoneLayer::getZones() {
    MutexLock guard(_mutex);
    std::vector<std::array<uint16_t, 4>> out;
    for (const PrivacyZone& zone : _zones) {
        out.push_back(zone.picture);
    }
    return out;
}

std::vector<PrivacyZone> PrivacyZoneLayer::zones() {
    MutexLock guard(_mutex);
    return _zones;
}

std::vector<CRect> PrivacyZoneLayer::cells() {
    MutexLock guard(_mutex);
    return _cells;
}

void PrivacyZoneLayer::mouseDown(platform::ui::WPARAM, CPoint point) {
    if (!isWindowVisible()) {
        return;
    }
    MutexLock guard(_mutex);
    setFocus();
    setCapture();
    startDrag(point);
}

void PrivacyZoneLayer::mouseMove(platform::ui::WPARAM, CPoint point) {
    MutexLock guard(_mutex);
    if (!_dragging) {
        return;
    }
    spanBand(point);
    repaintAll();
}

void PrivacyZoneLayer::mouseUp(platform::ui::WPARAM, CPoint) {
    MutexLock guard(_mutex);
    if (!_dragging) {
        return;
    }
    const CRect band = endDrag();
    releaseCapture();
    // A band without area, as from a plain click, changes nothing; drag and capture have already
    // ended.
    if (band.width() <= 0 || band.height() <= 0) {
        return;
    }
    if (mode == Adding) {
        addZone(band);
    } else {
        removeZones(band);
    }
    repaintAll();
}

// Cells are numbered row by row, so the first one met is the block's top left and the last its
// bottom right. With 10 columns and 16 x 16 cells, a band over 12, 13, 22 and 23 starts at column
// 2, row 1, spans 2 x 2 cells and gives the picture rectangle 32, 16, 32, 32.
void PrivacyZoneLayer::addZone(const CRect& band) {
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(_cells.size()); ++i) {
        if (meets(_cells[static_cast<size_t>(i)], band)) {
            first = first < 0 ? i : first;
            last = i;
        }
    }
    // The maximum must be positive, or the loop below would erase from an empty list.
    if (first < 0 || _maximum <= 0) {
        return;
    }
    const CRect& topLeft = _cells[static_cast<size_t>(first)];
    const CRect& bottomRight = _cells[static_cast<size_t>(last)];
    const int32_t firstColumn = first % _columns;
    const int32_t firstRow = first / _columns;
    const int32_t columns = last % _columns - firstColumn + 1;
    const int32_t rows = last / _columns - firstRow + 1;
    PrivacyZone zone{CRect(topLeft.left, topLeft.top, bottomRight.right, bottomRight.bottom),
                     {static_cast<uint16_t>(firstColumn * _cellWidth), static_cast<uint16_t>(firstRow * _cellHeight),
                      static_cast<uint16_t>(columns * _cellWidth), static_cast<uint16_t>(rows * _cellHeight)}};
    // A full list gives up its oldest zones to make room for the new one.
    while (static_cast<int32_t>(_zones.size()) >= _maximum) {
        _zones.erase(_zones.begin());
    }
    _zones.push_back(zone);
    modified = true;
}

void PrivacyZoneLayer::removeZones(const CRect& band) {
    const size_t before = _zones.size();
    // A zone the band meets goes as a whole; it is not cut down.
    std::erase_if(_zones, [&](const PrivacyZone& zone) { return meets(zone.shown, band); });
    if (_zones.size() != before) {
        modified = true;
    }
}

void PrivacyZoneLayer::paintZones(platform::gfx::CDC& dc) {
    // The fills come first so that the cell outlines and the band stay visible on top of them.
    for (const PrivacyZone& zone : _zones) {
        dc.fillRect(zone.shown, kZoneColor);
    }
    QPainter& painter = dc.painter();
    painter.setPen(QPen(QColor::fromRgba(kCellOutline), 1));
    painter.setBrush(Qt::NoBrush);
    for (const CRect& cell : _cells) {
        painter.drawRect(cell.left, cell.top, cell.width() - 1, cell.height() - 1);
    }
    paintBand(dc);
}

} // namespace zoneconfig
