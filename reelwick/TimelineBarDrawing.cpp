// The timeline bar's picture. What moves with neither the time nor the data (fills, frames, camera
// labels) is drawn once into a frame picture; the pieces drawn again and again (the corner, the ticks'
// lines, the labels) are kept as pictures of their drawn pixels. While the user drags or the time steps
// by whole pixels, the ruler and the intervals come from a picture three plots wide, drawn once for the
// axis; only the ruler's ends and the plot's first and last columns, where the view's own edges matter,
// are drawn anew. Every way gives the same pixels as drawing the whole bar in order.
#include <QPainter>
#include <algorithm>

#include "basekit/CalendarFormat.h"
#include "reelwick/TimelineBar.h"
#include "reelwick/TimelineTimeText.h"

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
// How far a tick's labels reach to either side of it.
constexpr int32_t kLabelReach = 60;
// The red line's picture reaches this far left of the middle (and as far right).
constexpr int32_t kLineStampLeft = 2;

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The image scaled to the band's height (nearest pixels) as a brush that repeats it sideways; none
// without an image. The picture's column is repeated across the brush's width, so that a fill copies
// whole lines: the pixels are those of the one column repeated.
TimelineBar::BandBrush bandBrush(const Bitmap* image, int32_t height, int32_t width) {
    if (!image || !image->lastStatusOk() || height <= 0) {
        return {};
    }
    const QImage column = image->image().scaled(1, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    bool opaque = true;
    for (int32_t y = 0; y < column.height() && opaque; ++y) {
        opaque = qAlpha(column.pixel(0, y)) == 255;
    }
    QImage texture(std::max(1, width), height,
                   opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    for (int32_t y = 0; y < height; ++y) {
        const QRgb pixel = qPremultiply(column.pixel(0, y));
        auto* line = reinterpret_cast<QRgb*>(texture.scanLine(y));
        std::fill(line, line + texture.width(), pixel);
    }
    return {QBrush(texture), texture, opaque};
}

// The bounds of the picture's drawn (not fully see-through) pixels; empty when it has none.
QRect drawnBounds(const QImage& picture) {
    int32_t left = picture.width();
    int32_t right = -1;
    int32_t top = picture.height();
    int32_t bottom = -1;
    for (int32_t y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int32_t x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The spans of one band filled with its brush. With a brush that hides what lies under it, spans that
// touch or overlap are filled as one rectangle, which gives the same pixels in fewer fills; otherwise each
// is filled by itself, in order.
class SpanFill {
public:
    SpanFill(QPainter& painter, const TimelineBar::BandBrush& brush, const CRect& band)
        : _painter(painter), _brush(brush), _top(band.top), _height(band.height()) {}
    SpanFill(const SpanFill&) = delete;
    SpanFill& operator=(const SpanFill&) = delete;
    ~SpanFill() { flush(); }

    void add(int32_t x, int32_t width) {
        if (width <= 0 || _brush.brush.style() == Qt::NoBrush) {
            return;
        }
        if (_width > 0 && _brush.opaque && x <= _x + _width && _x <= x + width) {
            const int32_t right = std::max(_x + _width, x + width);
            _x = std::min(_x, x);
            _width = right - _x;
            return;
        }
        flush();
        _x = x;
        _width = width;
    }
    void flush() {
        if (_width > 0 && _brush.opaque) {
            // The band's lines copied: what the brush's fill gives, without repeating the picture.
            for (int32_t x = _x; x < _x + _width; x += _brush.picture.width()) {
                _painter.drawImage(QPoint(x, _top), _brush.picture,
                                   QRect(0, 0, std::min(_brush.picture.width(), _x + _width - x), _height));
            }
        } else if (_width > 0) {
            _painter.fillRect(QRect(_x, _top, _width, _height), _brush.brush);
        }
        _width = 0;
    }

private:
    QPainter& _painter;
    const TimelineBar::BandBrush& _brush;
    int32_t _top;
    int32_t _height;
    int32_t _x = 0;
    int32_t _width = 0;
};

// The pixels from the begin's to the end's (and the extra) in the view, as a span of the plot; nothing
// when both lie outside it, even around it.
void addSpan(SpanFill& fill, const TimelineScale::View& view, const DateTime& begin, const DateTime& end,
             int32_t extra) {
    int32_t from = view.pixelOf(begin);
    const int32_t to = view.pixelOf(end);
    if (from == -1 && to == -1) {
        return;
    }
    if (from == -1) {
        from = 0;
    }
    const int32_t width = to == -1 ? view.pixelOf(view.right()) - from : to - from + extra;
    fill.add(TimelineBar::kLabelWidth + from, width);
}

// The seconds of the view's left edge.
int64_t leftSeconds(const TimelineScale& scale) {
    return TimelineScale::absoluteSeconds(scale.leftEdge());
}
} // namespace

void TimelineBar::draw(CDC& dc) {
    prepareStamps();
    if (const std::optional<int32_t> offset = ribbonOffset()) {
        // The plot from the ribbon, but where the view's own drawing differs from it: at the ruler's ends,
        // where the ribbon holds labels of ticks beyond the view, and in the plot's first and last
        // columns, where the frame has its lines. There the frame is copied and drawn over again.
        const int32_t last = _width - 1;
        const CRect ends[] = {CRect(kLabelWidth, 0, kLabelWidth + kLabelReach, kRulerHeight),
                              CRect(_width - kLabelReach, 0, _width, kRulerHeight),
                              CRect(kLabelWidth, kRulerHeight, kLabelWidth + 1, _height),
                              CRect(last, kRulerHeight, _width, _height)};
        QPainter& painter = dc.painter();
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), frame(), QRect(0, 0, kLabelWidth, _height));
        painter.drawImage(QPoint(kLabelWidth + 1, 0), _ribbon.image,
                          QRect(kLabelWidth + 1 + *offset, 0, last - kLabelWidth - 1, _height));
        for (const CRect& end : ends) {
            painter.drawImage(QPoint(end.left, end.top), frame(),
                              QRect(end.left, end.top, end.width(), end.height()));
        }
        painter.restore();
        for (const CRect& end : ends) {
            drawRuler(dc, _scale, end);
        }
        drawIntervals(dc, _scale, kLabelWidth, kLabelWidth + 1, nullptr);
        drawIntervals(dc, _scale, last, _width, nullptr);
    } else {
        dc.bitBlt(CRect(0, 0, _width, _height), frame(), CPoint(0, 0));
        drawRuler(dc, _scale, CRect(0, 0, _width, _height));
        drawIntervals(dc, _scale, 0, _width, nullptr);
    }
    dc.painter().drawImage(0, 0, _corner);
    dc.painter().drawImage(middleX() - kLineStampLeft, 0, _currentLine);
}

TimelineBar::RibbonKey TimelineBar::ribbonKey() const {
    const int32_t seconds = _scale.secondsPerPixel();
    const int64_t phase = ((leftSeconds(_scale) % seconds) + seconds) % seconds;
    return RibbonKey{_scale.zoom(), phase, _width, _height, _firstRow, _dataVersion};
}

std::optional<int32_t> TimelineBar::ribbonOffset() {
    // Only where the plot reaches past both ends' labels and ends on a whole step each side of the middle,
    // and with bands that hide what lies under them (so that the ribbon's longer spans fill the same).
    const int32_t plotWidth = _scale.plotWidth();
    if (plotWidth <= 2 * kLabelReach || plotWidth % 2 != 0 || !_rowFill.opaque || !_stripFill.opaque ||
        !_rowOverlap.opaque || !_stripOverlap.opaque) {
        _lastKey.reset();
        return std::nullopt;
    }
    const RibbonKey key = ribbonKey();
    const int32_t seconds = _scale.secondsPerPixel();
    const int64_t left = leftSeconds(_scale);
    if (_ribbon.key == key) {
        const int64_t pixels = (left - leftSeconds(_ribbon.scale)) / seconds;
        if (pixels >= 0 && pixels <= _ribbon.scale.plotWidth() - plotWidth) {
            // The view's drawing leaves out a shared time that runs past both its edges.
            const int64_t right = left + int64_t{seconds} * plotWidth;
            for (const auto& [begin, end] : _ribbon.longOverlaps) {
                if (begin < left && end > right) {
                    return std::nullopt;
                }
            }
            return static_cast<int32_t>(pixels);
        }
    }
    // A ribbon is drawn when a second picture in a row has the same axis steps (a drag, or a play at a
    // pixel a second); a single picture is drawn straight.
    const bool repeated = _lastKey && *_lastKey == key;
    _lastKey = key;
    if (!repeated) {
        return std::nullopt;
    }
    drawRibbon(key);
    return ribbonOffset();
}

void TimelineBar::drawRibbon(const RibbonKey& key) {
    // Three plots wide, the view in the middle: its picture is the frame's inner column repeated, then
    // the ruler and the intervals of its own axis.
    const int32_t plotWidth = _scale.plotWidth();
    const int32_t width = 3 * plotWidth;
    _ribbon.key = key;
    _ribbon.scale = _scale;
    _ribbon.scale.setPlotWidth(width);
    _ribbon.scale.setCurrentTime(
        _scale.leftEdge().addSeconds(int64_t{_scale.secondsPerPixel()} * (width / 2 - plotWidth)));
    _ribbon.image = QImage(kLabelWidth + width, _height, QImage::Format_ARGB32_Premultiplied);
    _ribbon.longOverlaps.clear();
    const QImage& base = frame();
    for (int32_t y = 0; y < _height; ++y) {
        const QRgb pixel = reinterpret_cast<const QRgb*>(base.constScanLine(y))[kLabelWidth + 1];
        auto* line = reinterpret_cast<QRgb*>(_ribbon.image.scanLine(y));
        std::fill(line, line + _ribbon.image.width(), pixel);
    }
    CDC painter(&_ribbon.image);
    drawRuler(painter, _ribbon.scale, CRect(0, 0, _ribbon.image.width(), _height));
    drawIntervals(painter, _ribbon.scale, 0, _ribbon.image.width(), &_ribbon.longOverlaps);
    // Only a shared time at least a view long can run past both of a view's edges.
    const int64_t viewSeconds = int64_t{_scale.secondsPerPixel()} * plotWidth;
    std::erase_if(_ribbon.longOverlaps,
                  [viewSeconds](const auto& span) { return span.second - span.first < viewSeconds; });
}

const QImage& TimelineBar::frame() {
    const CSize size(_width, _height);
    if (!(size == _frameSize) || _frameRow != _firstRow) {
        _frameSize = size;
        _frameRow = _firstRow;
        _frame = QImage(std::max(0, _width), std::max(0, _height), QImage::Format_ARGB32_Premultiplied);
        if (!_frame.isNull()) {
            CDC painter(&_frame);
            drawFrame(painter);
        }
    }
    return _frame;
}

void TimelineBar::drawFrame(CDC& dc) {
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
    const CRect ruler = rulerArea();
    drawOutline(dc, ruler.left, ruler.top, ruler.width(), ruler.height(), kFrame);
}

void TimelineBar::prepareStamps() {
    const CSize size(_width, _height);
    if (size == _stampSize) {
        return;
    }
    _stampSize = size;
    // Drawn into see-through pictures: every pixel drawn is opaque, so a copy over the bar sets the
    // same pixels the drawing would.
    _corner = QImage(kLabelWidth + 1, kRulerHeight + 1, QImage::Format_ARGB32_Premultiplied);
    _corner.fill(Qt::transparent);
    {
        CDC painter(&_corner);
        painter.fillRect(CRect(0, 0, kLabelWidth, kRulerHeight), kLabelFill);
        drawOutline(painter, 0, 0, kLabelWidth, kRulerHeight, kFrame);
    }
    _currentLine = QImage(2 * kLineStampLeft, std::max(1, _height), QImage::Format_ARGB32_Premultiplied);
    _currentLine.fill(Qt::transparent);
    {
        CDC painter(&_currentLine);
        painter.drawLine(CPoint(kLineStampLeft, 41), CPoint(kLineStampLeft, _height),
                         platform::gfx::colorRefFromArgb(kCurrentLine), 2);
    }
    for (QImage* tick : {&_hourTick, &_minuteTick}) {
        *tick = QImage(1, std::max(1, _height), QImage::Format_ARGB32_Premultiplied);
        tick->fill(Qt::transparent);
        CDC painter(tick);
        painter.painter().setPen(
            QPen(platform::gfx::argbToQColor(kTick), 1, tick == &_hourTick ? Qt::SolidLine : Qt::DotLine));
        painter.painter().drawLine(0, 39, 0, _height);
    }
    const CRect strip = stripArea();
    const int32_t rowHeight = rowRect(0).height() - 8;
    const int32_t plotWidth = _scale.plotWidth();
    _rowFill = bandBrush(_look.getImage(0), rowHeight, plotWidth);
    _stripFill = bandBrush(_look.getImage(1), strip.height() - 6, plotWidth);
    _rowOverlap = bandBrush(_look.getImage(2), rowHeight, plotWidth);
    _stripOverlap = bandBrush(_look.getImage(2), strip.height() - 6, plotWidth);
}

void TimelineBar::drawLabel(CDC& dc, const std::wstring& text, const Font& font, ARGB color,
                            const CRect& box) {
    // A drag redraws the same few labels at every pixel: each is laid out once, then its drawn pixels
    // are copied.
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
        const QRect drawn = drawnBounds(picture);
        found = _labels.emplace(key, Label{drawn.isEmpty() ? QImage() : picture.copy(drawn), drawn.topLeft()})
                    .first;
    }
    if (!found->second.image.isNull()) {
        dc.painter().drawImage(box.left + found->second.offset.x(), box.top + found->second.offset.y(),
                               found->second.image);
    }
}

void TimelineBar::drawLabels(CDC& dc) {
    for (int32_t row = 0; row < kVisibleRows; ++row) {
        const CRect rect = rowRect(row);
        const std::wstring label = L"CAM " + std::to_wstring(_firstRow + row + 1);
        drawLabel(dc, label, _labelFont, kCameraLabel,
                  CRect(CPoint(0, rect.top), CSize(kLabelWidth, rect.height())));
    }
}

void TimelineBar::drawRuler(CDC& dc, const TimelineScale& scale, const CRect& area) {
    const int32_t bottom = rulerArea().bottom;
    const int32_t plotWidth = scale.plotWidth();
    const int32_t tick = scale.tickInterval();
    const int32_t step = tick / scale.secondsPerPixel();
    DateTime time = scale.firstTick();
    int32_t pixel = scale.pixelOfTime(time);
    // Straight to the first tick whose labels can reach the area; below the ruler only the lines can.
    const int32_t before = pixel < 0 ? 0 : (area.left - kLabelWidth - kLabelReach - pixel) / step;
    if (before > 0) {
        time = time.addSeconds(int64_t{tick} * before);
        pixel += step * before;
    }
    const bool labels = area.top < bottom;
    QPainter& painter = dc.painter();
    painter.save();
    painter.setClipRect(QRect(area.left, area.top, area.width(), area.height()));
    while (pixel >= 0 && pixel < plotWidth && kLabelWidth + pixel - kLabelReach < area.right) {
        const int32_t x = kLabelWidth + pixel;
        const bool onHour = time.getMinute() == 0;
        if (x + kLabelReach > area.left) {
            if (labels && !onHour) {
                drawLabel(dc, rulerTimeText(time), _minuteFont, kMinuteLabel,
                          CRect(CPoint(x - 50, bottom - 20), CSize(100, 20)));
            } else if (labels) {
                if (time.getHour() == 0) {
                    drawLabel(dc, wide(formatDateTime("%Y-%m-%d", time)), _dateFont, kDateLabel,
                              CRect(CPoint(x - 60, bottom - 35), CSize(120, 20)));
                }
                drawLabel(dc, rulerTimeText(time), _hourFont, kHourLabel,
                          CRect(CPoint(x - 60, bottom - 20), CSize(120, 20)));
            }
            painter.drawImage(x, 0, onHour ? _hourTick : _minuteTick);
        }
        time = time.addSeconds(tick);
        pixel += step;
    }
    painter.restore();
}

void TimelineBar::drawRow(CDC& dc, const TimelineScale& scale, const TimelineScale::View& view,
                          std::pair<int32_t, int32_t> columns, const std::vector<Interval>& row, bool ordered,
                          const CRect& band, const BandBrush& fill, const BandBrush& overlap,
                          LongOverlaps* longOverlaps) {
    const DateTime& left = view.left();
    const DateTime& right = view.right();
    // Only the intervals in view are drawn, and only they can share a moment in view; an ordered row is
    // entered where the view begins and left where it ends.
    const auto endsBefore = [](const Interval& interval, const DateTime& time) {
        return interval.getEnd() < time;
    };
    auto first = row.begin();
    DateTime last = right;
    if (ordered) {
        first = std::lower_bound(row.begin(), row.end(), left, endsBefore);
        if (columns.first > kLabelWidth || columns.second < kLabelWidth + scale.plotWidth()) {
            // Some columns only: the intervals that reach them, and the one before the first, whose end
            // is all that an ordered row's next interval can share.
            const int32_t seconds = scale.secondsPerPixel();
            const auto start = std::lower_bound(
                first, row.end(), left.addSeconds(int64_t{seconds} * (columns.first - kLabelWidth - 1)),
                endsBefore);
            first = start == first ? first : start - 1;
            const DateTime end = left.addSeconds(int64_t{seconds} * (columns.second - kLabelWidth + 1));
            last = end < right ? end : right;
        }
    }
    std::vector<const Interval*> visible;
    for (auto it = first; it != row.end(); ++it) {
        if (last < it->getBegin()) {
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
    {
        SpanFill fills(dc.painter(), fill, band);
        for (const Interval* interval : visible) {
            if (!(left < interval->getBegin()) && !(interval->getEnd() < right)) {
                fills.add(kLabelWidth, scale.plotWidth());
                break;
            }
            addSpan(fills, view, interval->getBegin(), interval->getEnd(), 1);
        }
    }
    if (visible.size() < 2) {
        return;
    }
    // The moments that two intervals share, found in one sweep over the intervals by begin.
    if (!ordered) {
        std::stable_sort(visible.begin(), visible.end(),
                         [](const Interval* a, const Interval* b) { return a->getBegin() < b->getBegin(); });
    }
    SpanFill overlaps(dc.painter(), overlap, band);
    DateTime reach = visible.front()->getEnd();
    for (size_t i = 1; i < visible.size(); ++i) {
        const Interval& interval = *visible[i];
        if (!(reach < interval.getBegin())) {
            const DateTime& end = interval.getEnd() < reach ? interval.getEnd() : reach;
            addSpan(overlaps, view, interval.getBegin(), end, 0);
            if (longOverlaps) {
                longOverlaps->emplace_back(TimelineScale::absoluteSeconds(interval.getBegin()),
                                           TimelineScale::absoluteSeconds(end));
            }
        }
        if (reach < interval.getEnd()) {
            reach = interval.getEnd();
        }
    }
}

void TimelineBar::drawIntervals(CDC& dc, const TimelineScale& scale, int32_t from, int32_t to,
                                LongOverlaps* longOverlaps) {
    const TimelineScale::View view(scale);
    const DateTime& left = view.left();
    const DateTime& right = view.right();
    if (left.getDate().getWord() == Date::kInvalidWord || right.getDate().getWord() == Date::kInvalidWord ||
        !(left < right)) {
        return;
    }
    // The days from the left edge's to the right edge's.
    const Date first = left.getDate();
    int32_t dayCount = 1;
    while (!(right < DateTime(first.addDays(dayCount), Time(0, 0, 0, left.getTime().getZone())))) {
        ++dayCount;
    }
    const CRect strip = stripArea();
    const CRect stripBand(CPoint(strip.left, strip.top + 4), CSize(strip.width(), strip.height() - 6));
    const int32_t rowHeight = rowRect(0).height() - 8;
    const std::pair<int32_t, int32_t> columns(std::max(kLabelWidth, from),
                                              std::min(kLabelWidth + scale.plotWidth(), to));
    if (columns.first >= columns.second) {
        return;
    }
    QPainter& painter = dc.painter();
    painter.save();
    painter.setClipRect(QRect(columns.first, 0, columns.second - columns.first, _height));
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
                drawRow(dc, scale, view, columns, row->second, ordered, stripBand, _stripFill, _stripOverlap,
                        longOverlaps);
            } else {
                const CRect rect = rowRect(position);
                drawRow(dc, scale, view, columns, row->second, ordered,
                        CRect(CPoint(rect.left, rect.top + 4), CSize(rect.width(), rowHeight)), _rowFill,
                        _rowOverlap, longOverlaps);
            }
        }
    }
    painter.restore();
}
