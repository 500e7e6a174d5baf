#include "reelwick/TimelineBar.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "basekit/CalendarFormat.h"

#include "platform/ui/ControlStyles.h"
#include "platform/ui/ScrollInfo.h"

using namespace platform::ui;

namespace {
constexpr ARGB kLabelFill = 0xFF202020;
constexpr ARGB kPlotFill = 0xFF252525;
constexpr ARGB kStripFill = 0xFF404040;
constexpr ARGB kFrame = 0xFF505050;
constexpr ARGB kTick = 0xFF505080;
constexpr ARGB kCurrentLine = 0xFFFF0000;
constexpr ARGB kDateLabel = 0xFF806060;
constexpr ARGB kHourLabel = 0xFF707070;
constexpr ARGB kMinuteLabel = 0xFF606060;
constexpr ARGB kCameraLabel = 0xFFFFFFFF;
constexpr int32_t kToolTipTop = TimelineBar::kRulerHeight - TimelineToolTip::kHeight;

QRect qrect(const CRect& rect) {
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The scroll bar's pictures: a dark track, grey arrows and a light thumb, 16 pixels wide.
std::unique_ptr<Bitmap> scrollPicture(int32_t height, QColor fill, int arrow) {
    QImage image(TimelineBar::kScrollBarWidth, height, QImage::Format_ARGB32);
    image.fill(fill);
    if (arrow != 0) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 200, 200));
        const QPolygonF up({QPointF(8, 4), QPointF(13, 11), QPointF(3, 11)});
        const QPolygonF down({QPointF(3, 5), QPointF(13, 5), QPointF(8, 12)});
        painter.drawPolygon(arrow < 0 ? up : down);
    }
    return std::make_unique<Bitmap>(image);
}

// The image scaled to the band's height (nearest pixels) as a brush that repeats it sideways; none
// without an image.
QBrush bandBrush(const Bitmap* image, int32_t height) {
    if (!image || !image->lastStatusOk() || height <= 0) {
        return QBrush();
    }
    return QBrush(image->image().scaled(1, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}
} // namespace

TimelineBar::TimelineBar(ITimelineBarListener* listener) : _listener(listener) {}

TimelineBar::~TimelineBar() = default;

void TimelineBar::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                         const LnfAttributes& look) {
    _look = look;
    _width = width;
    _height = height;
    if (!CWnd::create(L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SS_NOTIFY,
                      CRect(CPoint(x, y), CSize(width, height)), parent, id)) {
        return;
    }
    _scale.setPlotWidth(std::max(0, width - kLabelWidth));
    _toolTip.create(0, 0, TimelineToolTip::kWidth, TimelineToolTip::kHeight, this, kToolTipId);
    _toolTip.showWindow(SW_HIDE);
    _children.push_back(&_toolTip);

    _scrollImages.push_back(scrollPicture(40, QColor(48, 48, 48), 0));
    _scrollImages.push_back(scrollPicture(16, QColor(72, 72, 72), -1));
    _scrollImages.push_back(scrollPicture(16, QColor(72, 72, 72), 1));
    _scrollImages.push_back(scrollPicture(16, QColor(128, 128, 128), 0));
    _scrollLook.stateImages[0] = _scrollImages[0].get();
    for (int32_t key = 1; key <= 4; ++key) {
        _scrollLook.stateImages[key] = _scrollImages[1].get();
        _scrollLook.stateImages[key + 4] = _scrollImages[2].get();
    }
    _scrollLook.stateImages[9] = _scrollImages[3].get();
    setScrollRange();
    const CRect bar = scrollBarRect();
    _scrollBar.createBar(bar.left, bar.top, bar.height(), this, kScrollBarId, _scrollLook);
    _scrollBar.showWindow(_cameraCount > kVisibleRows ? SW_SHOW : SW_HIDE);
    layout();
    _created = true;
}

CRect TimelineBar::plotArea() const {
    return CRect(kLabelWidth, 0, std::max(kLabelWidth, _width), _height);
}

CRect TimelineBar::rulerArea() const {
    return CRect(kLabelWidth, 0, std::max(kLabelWidth, _width), kRulerHeight);
}

CRect TimelineBar::stripArea() const {
    return CRect(kLabelWidth, kRulerHeight, std::max(kLabelWidth, _width), kRowsTop);
}

CRect TimelineBar::rowsArea() const {
    return CRect(kLabelWidth, kRowsTop, std::max(kLabelWidth, _width), std::max(kRowsTop, _height));
}

CRect TimelineBar::rowRect(int32_t row) const {
    const int32_t step = (_height - kRowsTop) / kVisibleRows;
    return CRect(CPoint(0, 58 + row * step), CSize(_width, step - 3));
}

CRect TimelineBar::dataArea() const {
    return CRect(kLabelWidth, kRulerHeight, std::max(kLabelWidth, _width), std::max(kRulerHeight, _height));
}

CRect TimelineBar::scrollBarRect() const {
    return CRect(std::max(0, _width - kScrollBarWidth), kRowsTop, std::max(0, _width), std::max(kRowsTop, _height));
}

void TimelineBar::layout() {
    _scale.setPlotWidth(std::max(0, _width - kLabelWidth));
    if (_scrollBar.getSafeHwnd()) {
        const CRect bar = scrollBarRect();
        _scrollBar.moveWindow(bar, false);
        _scrollBar.placeArrows(bar.width(), bar.height());
        _scrollBar.updateThumb(false);
    }
}

int32_t TimelineBar::middleX() const {
    return kLabelWidth + (_width - kLabelWidth) / 2;
}

void TimelineBar::invalidateData() {
    if (widget()) {
        const int32_t right = _cameraCount > kVisibleRows ? _width - kScrollBarWidth : _width;
        widget()->update(QRect(kLabelWidth, 0, _width - kLabelWidth, kRowsTop));
        widget()->update(QRect(kLabelWidth, kRowsTop, right - kLabelWidth, _height - kRowsTop));
    }
}

void TimelineBar::invalidateRows() {
    if (widget()) {
        const int32_t right = _cameraCount > kVisibleRows ? _width - kScrollBarWidth : _width;
        widget()->update(QRect(0, 58, right, _height - 58));
    }
}

void TimelineBar::setScrollRange() {
    // Rows 0 to the maximum, one at a time; the kit's bar ends its thumb at the range's end, so the range
    // reaches one past the last position.
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(0, _scrollMaximum) + 1;
    info.nPage = 1;
    info.nPos = 0;
    setScrollInfo(*this, SB_VERT, info);
}

void TimelineBar::setCameraCount(int32_t count) {
    if (count == _cameraCount) {
        return;
    }
    _cameraCount = count;
    _scrollMaximum = count - kVisibleRows;
    _firstRow = 0;
    if (_scrollBar.getSafeHwnd()) {
        setScrollRange();
        _scrollBar.updateThumb(false);
        _scrollBar.showWindow(count > kVisibleRows ? SW_SHOW : SW_HIDE);
    }
    invalidateRows();
}

void TimelineBar::setCurrentTime(const DateTime& time) {
    if (_dragging) {
        return;
    }
    _scale.setCurrentTime(time);
    invalidateData();
    if (_mouseX >= 0 && _toolTipShown) {
        _toolTip.setTime(_scale.timeAtPixel(_mouseX - kLabelWidth));
    }
}

DateTime TimelineBar::firstRecordedTime(const Date& date) const {
    return _days.firstRecordedTime(date.getWord() == Date::kInvalidWord ? currentTime().getDate() : date);
}

DateTime TimelineBar::lastRecordedTime(const Date& date) const {
    return _days.lastRecordedTime(date.getWord() == Date::kInvalidWord ? currentTime().getDate() : date);
}

void TimelineBar::paint(CDC* dc) {
    if (!_created) {
        return;
    }
    platform::gfx::MemoryDC memory(std::max(1, _width), std::max(1, _height));
    draw(memory);
    dc->bitBlt(CRect(0, 0, _width, _height), memory.image(), CPoint(0, 0));
    for (PaintableWnd* child : _children) {
        paintChild(*dc, child);
    }
}

void TimelineBar::draw(CDC& dc) {
    dc.fillRect(CRect(0, 0, kLabelWidth, _height), kLabelFill);
    dc.fillRect(plotArea(), kPlotFill);
    dc.fillRect(stripArea(), kStripFill);
    drawOutline(dc, 0, 0, _width - 1, _height - 1, kFrame);
    const CRect strip = stripArea();
    drawOutline(dc, strip.left, strip.top, strip.width(), strip.height(), kFrame);
    const CRect rows = rowsArea();
    drawOutline(dc, rows.left, rows.top, rows.width(), rows.height(), kFrame);
    for (int32_t row = 0; row < kVisibleRows; ++row) {
        const CRect rect = rowRect(row);
        drawOutline(dc, rect.left, rect.top, rect.width(), rect.height(), kFrame);
    }
    drawLabels(dc);
    drawRuler(dc);
    drawIntervals(dc);
    dc.fillRect(CRect(0, 0, kLabelWidth, kRulerHeight), kLabelFill);
    drawOutline(dc, 0, 0, kLabelWidth, kRulerHeight, kFrame);
    dc.drawLine(CPoint(middleX(), 41), CPoint(middleX(), _height), platform::gfx::colorRefFromArgb(kCurrentLine), 2);
}

void TimelineBar::drawLabel(CDC& dc, const std::wstring& text, const Font& font, ARGB color, const CRect& box) {
    // A drag redraws the same few labels at every pixel: each is laid out once, then copied.
    const LabelKey key{text, &font, color, box.width(), box.height()};
    auto found = _labels.find(key);
    if (found == _labels.end()) {
        if (_labels.size() >= kLabelCacheSize) {
            _labels.clear();
        }
        QImage picture(box.width(), box.height(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            CDC painter(&picture);
            drawControlText(painter, text, CRect(0, 0, box.width(), box.height()), color, &font, 1, 1);
        }
        found = _labels.emplace(key, std::move(picture)).first;
    }
    dc.painter().drawImage(box.left, box.top, found->second);
}

void TimelineBar::drawLabels(CDC& dc) {
    for (int32_t row = 0; row < kVisibleRows; ++row) {
        const CRect rect = rowRect(row);
        const std::wstring label = L"CAM " + std::to_wstring(_firstRow + row + 1);
        drawLabel(dc, label, _labelFont, kCameraLabel, CRect(CPoint(0, rect.top), CSize(kLabelWidth, rect.height())));
    }
}

void TimelineBar::drawRuler(CDC& dc) {
    const CRect ruler = rulerArea();
    drawOutline(dc, ruler.left, ruler.top, ruler.width(), ruler.height(), kFrame);
    const int32_t plotWidth = _scale.plotWidth();
    const int32_t tick = _scale.tickInterval();
    const int32_t step = tick / _scale.secondsPerPixel();
    DateTime time = _scale.firstTick();
    int32_t pixel = _scale.pixelOfTime(time);
    QPainter& painter = dc.painter();
    while (pixel >= 0 && pixel < plotWidth) {
        const int32_t x = kLabelWidth + pixel;
        const bool onHour = time.getMinute() == 0;
        if (!onHour) {
            drawLabel(dc, wide(formatDateTime("%I:%M", time)), _minuteFont, kMinuteLabel,
                      CRect(CPoint(x - 50, ruler.bottom - 20), CSize(100, 20)));
        } else {
            if (time.getHour() == 0) {
                drawLabel(dc, wide(formatDateTime("%Y-%m-%d", time)), _dateFont, kDateLabel,
                          CRect(CPoint(x - 60, ruler.bottom - 35), CSize(120, 20)));
            }
            drawLabel(dc, wide(formatDateTime("%p %I:%M", time)), _hourFont, kHourLabel,
                      CRect(CPoint(x - 60, ruler.bottom - 20), CSize(120, 20)));
        }
        painter.save();
        painter.setPen(QPen(platform::gfx::argbToQColor(kTick), 1, onHour ? Qt::SolidLine : Qt::DotLine));
        painter.drawLine(x, 39, x, _height);
        painter.restore();
        time = time.addSeconds(tick);
        pixel += step;
    }
}

void TimelineBar::fillSpan(CDC& dc, const TimelineScale::View& view, const DateTime& begin, const DateTime& end,
                           const CRect& band, const QBrush& brush, int32_t extra) {
    int32_t from = view.pixelOf(begin);
    const int32_t to = view.pixelOf(end);
    if (from == -1 && to == -1) {
        return;
    }
    if (from == -1) {
        from = 0;
    }
    const int32_t width = to == -1 ? view.pixelOf(view.right()) - from : to - from + extra;
    if (width <= 0 || brush.style() == Qt::NoBrush) {
        return;
    }
    dc.painter().fillRect(QRect(kLabelWidth + from, band.top, width, band.height()), brush);
}

void TimelineBar::drawRow(CDC& dc, const TimelineScale::View& view, const std::vector<Interval>& row, bool ordered,
                          const CRect& band, const QBrush& fill, const QBrush& overlap) {
    const DateTime& left = view.left();
    const DateTime& right = view.right();
    // Only the intervals in view are drawn, and only they can share a moment in view; an ordered row is
    // entered where the view begins and left where it ends.
    auto first = row.begin();
    if (ordered) {
        first = std::lower_bound(row.begin(), row.end(), left,
                                 [](const Interval& interval, const DateTime& time) { return interval.getEnd() < time; });
    }
    std::vector<const Interval*> visible;
    for (auto it = first; it != row.end(); ++it) {
        if (right < it->getBegin()) {
            if (ordered) {
                break;
            }
            continue;
        }
        if (!(it->getEnd() < left)) {
            visible.push_back(&*it);
        }
    }
    dc.painter().setBrushOrigin(0, band.top);
    for (const Interval* interval : visible) {
        if (!(left < interval->getBegin()) && !(interval->getEnd() < right)) {
            if (fill.style() != Qt::NoBrush) {
                dc.painter().fillRect(QRect(kLabelWidth, band.top, _scale.plotWidth(), band.height()), fill);
            }
            break;
        }
        fillSpan(dc, view, interval->getBegin(), interval->getEnd(), band, fill, 1);
    }
    if (visible.size() < 2) {
        return;
    }
    // The moments that two intervals share, found in one sweep over the intervals by begin.
    if (!ordered) {
        std::stable_sort(visible.begin(), visible.end(),
                         [](const Interval* a, const Interval* b) { return a->getBegin() < b->getBegin(); });
    }
    DateTime reach = visible.front()->getEnd();
    for (size_t i = 1; i < visible.size(); ++i) {
        const Interval& interval = *visible[i];
        if (!(reach < interval.getBegin())) {
            fillSpan(dc, view, interval.getBegin(), interval.getEnd() < reach ? interval.getEnd() : reach, band,
                     overlap, 0);
        }
        if (reach < interval.getEnd()) {
            reach = interval.getEnd();
        }
    }
}

void TimelineBar::drawIntervals(CDC& dc) {
    const TimelineScale::View view(_scale);
    const DateTime& left = view.left();
    const DateTime& right = view.right();
    if (left.getDate().getWord() == Date::kInvalidWord || right.getDate().getWord() == Date::kInvalidWord ||
        !(left < right)) {
        return;
    }
    const Date first = left.getDate();
    int32_t dayCount = 1;
    for (int32_t n = 1; n <= 2; ++n) {
        const DateTime midnight(first.addDays(n), Time(0, 0, 0, left.getTime().getZone()));
        if (left < midnight && !(right < midnight)) {
            ++dayCount;
        }
    }
    const CRect strip = stripArea();
    const CRect stripBand(CPoint(strip.left, strip.top + 4), CSize(strip.width(), strip.height() - 6));
    const int32_t rowHeight = rowRect(0).height() - 8;
    const QBrush rowFill = bandBrush(_look.getImage(0), rowHeight);
    const QBrush stripFill = bandBrush(_look.getImage(1), stripBand.height());
    const QBrush rowOverlap = bandBrush(_look.getImage(2), rowHeight);
    const QBrush stripOverlap = bandBrush(_look.getImage(2), stripBand.height());
    QPainter& painter = dc.painter();
    painter.save();
    painter.setClipRect(qrect(plotArea()));
    MutexLock lock(_days.mutex());
    for (int32_t position = -1; position < kVisibleRows; ++position) {
        const int32_t rowNumber = position < 0 ? TimelineDays::kAllCameras : _firstRow + position;
        for (int32_t n = 0; n < dayCount; ++n) {
            const TimelineDays::Day* day = _days.day(first.addDays(n));
            if (!day) {
                continue;
            }
            const auto row = day->rows.find(rowNumber);
            if (row == day->rows.end()) {
                continue;
            }
            const bool ordered = day->isOrdered(rowNumber);
            if (position < 0) {
                drawRow(dc, view, row->second, ordered, stripBand, stripFill, stripOverlap);
            } else {
                const CRect rect = rowRect(position);
                drawRow(dc, view, row->second, ordered,
                        CRect(CPoint(rect.left, rect.top + 4), CSize(rect.width(), rowHeight)), rowFill, rowOverlap);
            }
        }
    }
    painter.restore();
}

void TimelineBar::onButtonDown(CPoint point) {
    if (!dataArea().contains(point)) {
        return;
    }
    setCapture();
    _dragging = true;
    _dragStart = currentTime();
    _lastDragX = point.x;
}

void TimelineBar::onMouseMove(CPoint point) {
    if (getFocus() != this) {
        setFocus();
    }
    if (!_leaveAsked) {
        trackMouseLeave();
        _leaveAsked = true;
    }
    const bool inside = dataArea().contains(point);
    if (inside || _dragging) {
        int32_t x = middleX() - TimelineToolTip::kWidth / 2;
        if (inside) {
            _mouseX = point.x;
            if (!_dragging) {
                x = point.x - TimelineToolTip::kWidth / 2;
            }
        } else {
            _mouseX = -1;
        }
        _toolTip.setTime(_dragging ? currentTime() : _scale.timeAtPixel(point.x - kLabelWidth));
        _toolTip.moveWindow(CRect(CPoint(x, kToolTipTop), CSize(TimelineToolTip::kWidth, TimelineToolTip::kHeight)));
        if (!_toolTip.isWindowVisible()) {
            _toolTip.showWindow(SW_SHOW);
        }
        _toolTipShown = true;
    } else {
        _mouseX = -1;
    }
    if (_dragging) {
        const int32_t moved = std::abs(_lastDragX - point.x);
        if (moved > 0) {
            const int64_t seconds = int64_t{moved} * _scale.secondsPerPixel();
            _scale.setCurrentTime(currentTime().addSeconds(point.x > _lastDragX ? -seconds : seconds));
            _lastDragX = point.x;
            _toolTip.setTime(currentTime());
            invalidateData();
        }
    }
}

void TimelineBar::onButtonUp() {
    if (_dragging) {
        _dragging = false;
        const DateTime now = currentTime();
        if (!(now == _dragStart) && _days.isRecorded(now)) {
            int32_t choice = 0;
            if (_listener) {
                _listener->chooseSection(middleX(), 41, _days.sectionsAt(_scale.pixelInterval(now)), choice);
            }
            if (choice < 0) {
                _scale.setCurrentTime(_dragStart);
            } else {
                _dragStart = now;
                if (_listener) {
                    _listener->timeSelected(now);
                }
            }
        }
        invalidateData();
    }
    releaseCapture();
}

void TimelineBar::onDoubleClick(CPoint point) {
    if (!dataArea().contains(point)) {
        return;
    }
    const DateTime time = _scale.timeAtPixel(point.x - kLabelWidth);
    if (!_days.isRecorded(time)) {
        return;
    }
    int32_t choice = 0;
    if (_listener) {
        _listener->chooseSection(point.x, point.y, _days.sectionsAt(_scale.pixelInterval(time)), choice);
    }
    if (choice >= 0 && !(time == currentTime())) {
        _scale.setCurrentTime(time);
        invalidateData();
        if (_listener) {
            _listener->timeSelected(time);
        }
    }
}

void TimelineBar::onWheel(int32_t delta) {
    const int32_t zoom = delta > 0 ? std::min(_scale.zoom() + 1, TimelineScale::kZoomLevels - 1)
                                   : std::max(_scale.zoom() - 1, 0);
    if (zoom != _scale.zoom()) {
        _scale.setZoom(zoom);
        invalidateData();
    }
}

void TimelineBar::onScroll(uint16_t request, int32_t position) {
    int32_t next = _firstRow;
    switch (request) {
    case SB_LINEUP: next -= 1; break;
    case SB_LINEDOWN: next += 1; break;
    case SB_PAGEUP: next -= kVisibleRows; break;
    case SB_PAGEDOWN: next += kVisibleRows; break;
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: next = _scrollMaximum; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        if (position > _scrollMaximum) {
            return;
        }
        next = position;
        break;
    case SB_ENDSCROLL:
        return;
    default:
        return;
    }
    next = std::clamp(next, 0, std::max(0, _scrollMaximum));
    setScrollPos(*this, SB_VERT, next);
    _scrollBar.updateThumb(true);
    _firstRow = next;
    invalidateRows();
}

LRESULT TimelineBar::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (!reachesWindow(message, lParam)) {
        return 0;
    }
    const CPoint point(pointX(lParam), pointY(lParam));
    switch (message) {
    case WM_LBUTTONDOWN:
        onButtonDown(point);
        return 0;
    case WM_MOUSEMOVE:
        onMouseMove(point);
        return 0;
    case WM_LBUTTONUP:
        onButtonUp();
        return 0;
    case WM_LBUTTONDBLCLK:
        onDoubleClick(point);
        return 0;
    case WM_MOUSEWHEEL:
        onWheel(static_cast<int16_t>(hiWord(wParam)));
        return 0;
    case WM_MOUSELEAVE:
        _toolTip.showWindow(SW_HIDE);
        _toolTipShown = false;
        _leaveAsked = false;
        _mouseX = -1;
        return 0;
    case WM_VSCROLL:
        onScroll(loWord(wParam), static_cast<int16_t>(hiWord(wParam)));
        return 0;
    case WM_SIZE:
        _width = loWord(lParam);
        _height = hiWord(lParam);
        if (_created) {
            layout();
        }
        break;
    case WM_DESTROY:
        clearData();
        _scrollBar.destroyWindow();
        _toolTip.destroyWindow();
        break;
    default:
        break;
    }
    return PaintableWnd::windowProc(message, wParam, lParam);
}
