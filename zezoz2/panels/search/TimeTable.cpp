/*
 * Draws one day's recordings as a strip that can be zoomed and scrolled: time labels, a band for
 * all cameras, a row for each and a cursor. setTimeSlices merges the slices into sorted intervals,
 * which become pixel bars when painted. The view rests on three values, the origin second, the
 * pixels per hour and the width; zoom, scroll and resize change them, and the header picture and
 * the bar list are kept under them as a key. New data must therefore reset the bar key itself.
 * Clicks on recorded time go to the parent as notifications.
 */
#include "zezoz2/panels/search/TimeTable.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

#include "lnf/FontFactory.h"
#include "lnf/Lnf.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"
#include "platform/ui/Messages.h"
#include "platform/ui/NotifyParent.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/Styles.h"
#include "platform/ui/ToolTipCtrl.h"
#include "zezoz2/panels/search/TimeSliceMerge.h"

using namespace platform::ui;

namespace {
constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kLastSecond = kSecondsPerDay - 1;
// Indexed by zoom level, from the whole day to the closest view: 5 seconds per pixel make 720
// pixels an hour. Level 0 goes by _levelZeroSeconds instead.
constexpr std::array<int32_t, TimeTable::kLevels> kSecondsPerPixel = {180, 60, 30, 10, 5};
// Room for an hour's label ("14") and for a time's ("14:30"), and the steps between times, in minutes.
constexpr int32_t kHourLabelWidth = 20;
constexpr int32_t kTimeLabelWidth = 40;
constexpr int32_t kTimeLabelSpacing = 48;
constexpr std::array<int32_t, 5> kLabelMinutes = {1, 5, 10, 15, 30};

// Null without a theme; the two size helpers below then give 0, so the layout still works out.
const Bitmap* themeImage(int32_t id) {
    const Lnf* theme = OemIdentifier::getInstance()->getLnf();
    return theme ? theme->getImage(id) : nullptr;
}

ARGB themeColor(int32_t id) {
    const Lnf* theme = OemIdentifier::getInstance()->getLnf();
    return theme ? theme->getColor(id) : 0xFF000000;
}

int32_t imageWidth(int32_t id) {
    const Bitmap* image = themeImage(id);
    return image ? image->getWidth() : 0;
}

int32_t imageHeight(int32_t id) {
    const Bitmap* image = themeImage(id);
    return image ? image->getHeight() : 0;
}

bool isValidTime(const Time& time) {
    return time.getWord() != Time::kInvalidWord && time.getHour() < 24 && time.getMinute() < 60 &&
           time.getSecond() < 60;
}

// Needs 0 to 86399: 86400 would give hour 24, which isValidTime refuses.
Time timeOfSeconds(int32_t seconds) {
    return Time(seconds / 3600, seconds / 60 % 60, seconds % 60, 0);
}

// The picture's first column repeated over the width when every column is that one and no pixel lets
// what lies under it through: a piece of it is then the very picture stretched over that piece. Null for
// any other picture.
QImage repeatedColumn(const QImage& picture, int32_t width) {
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
    for (int32_t y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int32_t x = 0; x < pixels.width(); ++x) {
            // One differing or translucent pixel is enough to give up, and the null image tells
            // the caller to stretch the picture instead.
            if (line[x] != line[0] || qAlpha(line[x]) != 255) {
                return {};
            }
        }
    }
    QImage repeated(std::max(1, width), pixels.height(), QImage::Format_RGB32);
    for (int32_t y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(repeated.scanLine(y));
        std::fill(line, line + repeated.width(), reinterpret_cast<const QRgb*>(pixels.constScanLine(y))[0]);
    }
    return repeated;
}

} // namespace

TimeTable::TimeTable() = default;

TimeTable::~TimeTable() {
    destroyControls();
}

// A wide table stretches the scale so that the day fills it: at 180 seconds per pixel an hour has
// 20 pixels, but in a table 960 wide it gets 960 / 24 = 40. Whole pixels can leave a rest: width
// 1000 gives 41 an hour and a day of 984.
int32_t TimeTable::pixelsPerHour(int32_t level) const {
    const int32_t seconds =
        level == 0 ? _levelZeroSeconds : kSecondsPerPixel[static_cast<size_t>(std::clamp(level, 0, kLevels - 1))];
    // The most whole pixels an hour can have with the day still within the width.
    return std::max(3600 / seconds, _width / 24);
}

int32_t TimeTable::dayWidth() const {
    return 24 * pixelsPerHour();
}

// Rounds toward zero: at 20 pixels an hour 3700 seconds are 20 columns, and so are 3600.
int32_t TimeTable::columnsOf(int32_t seconds) const {
    return static_cast<int32_t>(int64_t{seconds} * pixelsPerHour() / 3600);
}

// A length in seconds, rounded down. It is not the exact inverse of columnsOf: at 41 pixels an
// hour one column gives 87 seconds, which columnsOf turns back into 0. Use columnStart to find
// where a column begins.
int32_t TimeTable::secondsOf(int32_t columns) const {
    return static_cast<int32_t>(int64_t{columns} * 3600 / pixelsPerHour());
}

// The first second that columnsOf puts in the column, hence the rounding up: at 41 pixels an hour
// column 1 starts at 88, since 88 * 41 / 3600 is 1 while 87 still gives 0.
int32_t TimeTable::columnStart(int32_t column) const {
    const int32_t p = pixelsPerHour();
    return static_cast<int32_t>((int64_t{column} * 3600 + p - 1) / p);
}

Time TimeTable::getOrigin() const {
    return timeOfSeconds(_originSeconds);
}

int32_t TimeTable::headerHeight() const {
    return imageHeight(2127);
}

void TimeTable::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                       CToolTipCtrl* toolTip) {
    // Set before anything is placed or scaled, because scrollBarWidth and pixelsPerHour read it.
    _width = width;
    CWnd::create(L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                 CRect(CPoint(x, y), CSize(width, height)), parent, id);
    LnfAttributes zoomOut;
    LnfAttributes zoomIn;
    for (int32_t state = 0; state < 4; ++state) {
        zoomOut.stateImages[state] = themeImage(2123 + state);
        zoomIn.stateImages[state] = themeImage(2119 + state);
    }
    // At the right end, as a resize places them (449 and 464 in a table 480 wide).
    _zoomOut = std::make_unique<ImageButton>();
    _zoomOut->create(width - imageWidth(2123) - imageWidth(2119) + 1, kControlsY, this, kZoomOutId, zoomOut);
    _zoomIn = std::make_unique<ImageButton>();
    _zoomIn->create(width - imageWidth(2119), kControlsY, this, kZoomInId, zoomIn);
    LnfAttributes bar;
    constexpr std::array<int32_t, 13> kBarImages = {1113, 1118, 1119, 1120, 1121, 1122, 1123,
                                                     1124, 1125, 1114, 1115, 1116, 1117};
    for (size_t key = 0; key < kBarImages.size(); ++key) {
        bar.stateImages[static_cast<int32_t>(key)] = themeImage(kBarImages[key]);
    }
    _scrollBar = std::make_unique<HorizontalScrollBar>();
    _scrollBar->createBar(0, kControlsY, scrollBarWidth(), this, kScrollBarId, bar);
    // These raw pointers are what paint draws last; destroyControls clears them before it frees
    // the controls.
    _children = {_zoomOut.get(), _zoomIn.get(), _scrollBar.get()};
    _toolTip = toolTip;
    // Chosen before setZoom(0), which works out the first scale from it.
    if (OemIdentifier::getInstance()->getCode() == kOemBIRCH) {
        _levelZeroSeconds = 120;
    }
    setZoom(0);
    // Set last: until then WM_SIZE is not acted on, as placeControls needs the bar and both
    // buttons.
    _created = true;
}

int32_t TimeTable::scrollBarWidth() const {
    // The bar shares one column with the zoom-out button: in a table 480 wide with buttons of 16
    // it is 450 wide and ends on column 449, where the button starts.
    return _width - imageWidth(2123) - imageWidth(2119) + 2;
}

void TimeTable::setTimeSlices(const std::vector<TimeSlice>& slices) {
    MergedTimeSlices merged = mergeTimeSlices(slices);
    _sections = std::move(merged.sections);
    _rows = std::move(merged.rows);
    _overlaps = std::move(merged.overlaps);
    // The key holds the view and not the data, so without this the old bars would be painted
    // again. The header shows no data and stays.
    _barsKey.reset();
    invalidate(true);
}

void TimeTable::clear() {
    _sections.clear();
    _rows.clear();
    _overlaps.clear();
    _barsKey.reset();
    cursor = Time();
    invalidate(true);
}

// The time is put on each interval's own start date, so the caller needs no date. Both ends count:
// an interval from 10:00:00 to 10:00:05 holds 10:00:05. A row without intervals and an invalid
// time give false.
bool TimeTable::hasRecording(const Time& time, int32_t row) const {
    const auto entry = _rows.find(row);
    if (entry == _rows.end() || !isValidTime(time)) {
        return false;
    }
    for (const Interval& interval : entry->second) {
        const DateTime moment(interval.getBegin().getDate(), time);
        if (!(moment < interval.getBegin()) && !(interval.getEnd() < moment)) {
            return true;
        }
    }
    return false;
}

void TimeTable::notify(int32_t code, int32_t action, const Time& time, int32_t camera, CPoint point) {
    TimeTableNotification record;
    record.action = action;
    record.time = time;
    record.camera = camera;
    record.point = point;
    notifyParentWith(*this, code, record);
}

void TimeTable::selectTime(const Time& time) {
    if (hasRecording(time, kBand)) {
        const CRect client = getClientRect();
        // There is no mouse point behind this request, so the middle of the table stands in for
        // it.
        notify(kSelected, kActionGoToTime, time, kBand, CPoint(client.width() / 2, client.height() / 2));
    }
}

void TimeTable::selectFirstRecording() {
    const Time time = firstRecordingTime();
    // With no sections there is no band row either, so an empty table sends nothing.
    if (hasRecording(time, kBand)) {
        notify(kSelected, kActionFirstRecording, time, kBand, CPoint(0, 0));
    }
}

void TimeTable::selectLastRecording() {
    const Time time = lastRecordingTime();
    if (hasRecording(time, kBand)) {
        notify(kSelected, kActionLastRecording, time, kBand, CPoint(0, 0));
    }
}

// Goes by section id and not by the clock: the first interval of the lowest id counts, even when a
// higher id begins at an earlier time.
Time TimeTable::firstRecordingTime() const {
    if (_sections.empty() || _sections.begin()->second.empty()) {
        return Time();
    }
    return _sections.begin()->second.front().getBegin().getTime();
}

// The counterpart for the highest id: the end of the interval that starts last in it.
Time TimeTable::lastRecordingTime() const {
    if (_sections.empty() || _sections.rbegin()->second.empty()) {
        return Time();
    }
    return _sections.rbegin()->second.back().getEnd().getTime();
}

std::vector<uint32_t> TimeTable::sectionsAt(const Interval& probe) const {
    std::vector<uint32_t> found;
    for (const auto& [id, list] : _sections) {
        for (const Interval& interval : list) {
            // Touching counts as meeting. The break lists an id once however many of its intervals
            // meet the probe, and the map's order makes the ids ascend.
            if (!(probe.getEnd() < interval.getBegin()) && !(interval.getEnd() < probe.getBegin())) {
                found.push_back(id);
                break;
            }
        }
    }
    return found;
}

// The time span under one pixel column: at 20 pixels an hour 01:01:00 lies in column 20, which
// runs from 01:00:00 to 01:03:00. The end is reached with addSeconds because the day's last column
// ends at 00:00:00 of the next date, which no Time of this day can hold.
Interval TimeTable::pixelInterval(const Date& date, const Time& time) const {
    const int32_t column = columnsOf(time.secondsOfDay());
    const DateTime from(date, timeOfSeconds(columnStart(column)));
    return Interval(from, from.addSeconds(columnStart(column + 1) - columnStart(column)));
}

Time TimeTable::roundToPixel(const Time& time) const {
    return timeOfSeconds(columnStart(columnsOf(time.secondsOfDay())));
}

// The first second of the column under x. Left of the day it gives 00:00:00 and right of it
// 23:59:59, so the result is a valid time for any x near the table.
Time TimeTable::timeAtX(int32_t x) const {
    return timeOfSeconds(std::clamp(columnStart(columnsOf(_originSeconds) + x), 0, kLastSecond));
}

// Negative for times a column or more before the origin; less than a column before it still gives
// 0, as the division rounds toward zero.
int32_t TimeTable::xOfTime(const Time& time) const {
    return columnsOf(time.secondsOfDay() - _originSeconds);
}

bool TimeTable::dayFits() const {
    return getClientRect().width() >= dayWidth();
}

void TimeTable::setOriginSeconds(int32_t seconds) {
    _originSeconds = std::clamp(seconds, 0, kLastSecond);
}

void TimeTable::setZoom(int32_t level) {
    // Levels out of range are ignored, so the buttons and the wheel can pass the level plus or
    // minus one unchecked.
    if (level < 0 || level >= kLevels) {
        return;
    }
    const int32_t width = getClientRect().width();
    // Measured before the level changes, since xOfTime uses the current scale.
    const int32_t column = isValidTime(cursor) ? xOfTime(cursor) : -1;
    const bool keepColumn = column >= 0 && column <= width;
    _zoomLevel = level;
    if (dayFits()) {
        _originSeconds = 0;
    } else if (keepColumn) {
        // Keeps the cursor under the same column. In a table 480 wide at 20 pixels an hour, 12:00
        // is column 240; at 60 pixels an hour 240 columns are four hours, so the origin becomes
        // 08:00 and 12:00 is column 240 again. A cursor out of view leaves the origin alone.
        setOriginSeconds(cursor.secondsOfDay() - secondsOf(column));
    }
    if (_originSeconds != 0) {
        const int32_t end = xOfTime(Time(23, 59, 59, 0));
        // Pulls the day's end back to the right edge. With origin 20:00 at 60 pixels an hour and
        // width 480, the end falls on column 239; 241 columns are 14460 seconds, so the origin
        // moves to 15:59:00.
        if (end < width) {
            setOriginSeconds(_originSeconds - secondsOf(width - end));
        }
    }
    // Null before create and after destroyControls; both buttons are made and freed together, so
    // one test is enough.
    if (_zoomOut) {
        _zoomOut->enableWindow(_zoomLevel > 0);
        _zoomIn->enableWindow(_zoomLevel < kLevels - 1);
    }
    updateScrollBar();
    invalidate(true);
}

void TimeTable::updateScrollBar() {
    const int32_t width = getClientRect().width();
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = dayWidth();
    // The range 0 to dayWidth has one position more than the day has columns. At level 0 the extra
    // column in the page fills it: 480 - 481 + 1 leaves 0 as the last position in a table 480
    // wide.
    info.nPage = static_cast<uint32_t>(_zoomLevel == 0 ? width + 1 : width);
    // The whole scroll range is in columns at the current scale, so it must be set again after
    // each zoom or resize.
    info.nPos = columnsOf(_originSeconds);
    setScrollInfo(*this, SB_HORZ, info);
    if (_scrollBar) {
        _scrollBar->updateThumb(true);
        _scrollBar->enableWindow(width < dayWidth());
    }
}

bool TimeTable::isOutsideData(int32_t x, int32_t y) const {
    // The data end at 24:00 or at the right edge, whichever comes first.
    const int32_t end = std::min(getClientRect().width(), columnsOf(kSecondsPerDay - _originSeconds));
    const int32_t h = headerHeight();
    return x < 0 || x >= end || y < h || y >= h + kBandHeight + kCameras * kRowHeight;
}

void TimeTable::onButtonDown(CPoint point) {
    if (isOutsideData(point.x, point.y)) {
        return;
    }
    const Time time = timeAtX(point.x);
    const int32_t fromHeader = point.y - headerHeight();
    // isOutsideData has already ruled out the header and what lies below the last camera, so this
    // gives the band or a camera from 0 to 15.
    const int32_t row = fromHeader > kBandHeight - 1 ? (fromHeader - kBandHeight) / kRowHeight : kBand;
    if (hasRecording(time, row)) {
        notify(kClicked, kActionClick, time, row, point);
    }
}

void TimeTable::onMouseMove(CPoint point) {
    // Windows reports a leave once per request, so tracking is asked for again after each
    // WM_MOUSELEAVE, which clears the flag.
    if (!_trackingLeave) {
        trackMouseLeave();
        _trackingLeave = true;
    }
    // Windows sends wheel messages to the window with the focus, so the table takes it to be
    // zoomed by the wheel.
    if (CWnd::getFocus() != this) {
        setFocus();
    }
    _mouseInside = true;
    // A repeated move at the same point leaves the tip text as it is.
    if (!isOutsideData(point.x, point.y) && !(point == _lastPoint)) {
        _lastPoint = point;
        if (_toolTip) {
            const Time time = timeAtX(point.x);
            wchar_t text[16];
            swprintf(text, 16, L"%02d:%02d:%02d", time.getHour(), time.getMinute(), time.getSecond());
            _toolTip->updateTipText(text, this);
        }
    }
}

void TimeTable::onWheel(int32_t delta) {
    if (!_mouseInside) {
        return;
    }
    // Acts on exactly one notch up or down and ignores any other delta.
    if (delta == 120) {
        setZoom(_zoomLevel + 1);
    } else if (delta == -120) {
        setZoom(_zoomLevel - 1);
    }
}

void TimeTable::onScroll(uint16_t request, uint16_t position) {
    SCROLLINFO info;
    getScrollInfo(*this, SB_HORZ, info);
    const int32_t page = static_cast<int32_t>(info.nPage);
    // The last position that keeps a full page: at 60 pixels an hour and width 480 it is 1440 -
    // 480 + 1 = 961.
    const int32_t last = std::max(0, info.nMax - page + 1);
    const int32_t current = columnsOf(_originSeconds);
    int32_t step = 0;
    switch (request) {
    case SB_LINELEFT:
        step = current <= 0 ? 0 : -10;
        break;
    case SB_LINERIGHT:
        step = current >= last ? 0 : 10;
        break;
    case SB_PAGELEFT:
        step = -page;
        break;
    case SB_PAGERIGHT:
        step = page;
        break;
    case SB_THUMBTRACK:
        // The thumb reports an absolute position, turned into a step here so that all requests
        // share the clamp below.
        step = position - current;
        break;
    default:
        // Other requests, such as SB_ENDSCROLL, neither move the table nor repaint it.
        return;
    }
    const int32_t target = std::clamp(current + step, 0, last);
    // Set outright, since a step back in whole columns would keep the seconds below one column:
    // from 03:00:30 at 60 pixels an hour, 180 columns take off three hours and leave 30 seconds.
    if (target == 0) {
        _originSeconds = 0;
    } else if (target != current) {
        setOriginSeconds(_originSeconds + secondsOf(target - current));
    }
    updateScrollBar();
    invalidate(true);
}

// Follows the same arithmetic as create, so a resized table looks like one created at that width.
void TimeTable::placeControls() {
    const int32_t zoomOutWidth = imageWidth(2123);
    const int32_t zoomInWidth = imageWidth(2119);
    const int32_t barHeight = _scrollBar->getClientRect().height();
    // Moved without a repaint, as the setZoom that ends onSize invalidates the whole table.
    _scrollBar->moveWindow(CRect(CPoint(0, kControlsY), CSize(scrollBarWidth(), barHeight)), false);
    _scrollBar->placeArrows(scrollBarWidth(), barHeight);
    _zoomIn->moveWindow(CRect(CPoint(_width - zoomInWidth, kControlsY), _zoomIn->getClientRect().size()), false);
    _zoomOut->moveWindow(CRect(CPoint(_width - zoomOutWidth - zoomInWidth + 1, kControlsY),
                               _zoomOut->getClientRect().size()),
                         false);
}

void TimeTable::onSize(int32_t width) {
    _width = width;
    placeControls();
    // A new width can change the seconds per pixel: the origin is placed again as by a zoom.
    setZoom(_zoomLevel);
}

// Later layers cover earlier ones: the bars lie on the grid, the cursor on the bars and the
// controls on everything.
void TimeTable::paint(CDC* dc) {
    const int32_t height = getClientRect().height();
    dc->painter().drawImage(QPoint(0, 0), header());
    paintGrid(*dc, height);
    paintRecordings(*dc);
    paintCursor(*dc, height);
    for (PaintableWnd* child : _children) {
        paintChild(*dc, child);
    }
}

void TimeTable::paintBackground(CDC& dc, int32_t) {
    const int32_t h = headerHeight();
    const Bitmap* left = themeImage(2127);
    const Bitmap* middle = themeImage(2128);
    const Bitmap* right = themeImage(2129);
    const int32_t leftWidth = left ? left->getWidth() : 0;
    const int32_t rightWidth = right ? right->getWidth() : 0;
    drawStateImage(dc, left, CRect(CPoint(0, 0), CSize(leftWidth, h)));
    // The middle image is stretched over what the two end pieces leave free.
    drawStateImage(dc, middle, CRect(CPoint(leftWidth, 0), CSize(_width - leftWidth - rightWidth, h)));
    drawStateImage(dc, right, CRect(CPoint(_width - rightWidth, 0), CSize(rightWidth, h)));
    const Font* font = FontFactory::getInstance()->getFont(4);
    for (const HeaderLabel& label : headerLabels()) {
        const int32_t width = label.text.size() > 2 ? kTimeLabelWidth : kHourLabelWidth;
        drawControlText(dc, label.text, CRect(CPoint(label.x, 0), CSize(width, kLabelHeight)), themeColor(216), font,
                        0, 1);
    }
}

const QImage& TimeTable::header() {
    const ViewKey key{_originSeconds, pixelsPerHour(), _width};
    if (_headerKey != key) {
        // Held to at least one pixel each way, because a QImage of size 0 is null and cannot be
        // painted on. It starts transparent, so whatever the theme's images leave open shows the
        // table beneath.
        _header = QImage(std::max(_width, 1), std::max(headerHeight(), 1), QImage::Format_ARGB32_Premultiplied);
        _header.fill(Qt::transparent);
        CDC dc(&_header);
        paintBackground(dc, headerHeight());
        _headerKey = key;
    }
    return _header;
}

std::vector<TimeTable::HeaderLabel> TimeTable::headerLabels() const {
    int32_t step = 3600;
    // Below 96 pixels an hour there is a label per hour. From 96 on half an hour has at least 48
    // pixels, so the loop finds a step: 120 pixels an hour give 30 minutes, 360 give 10 and 720
    // give 5.
    if (pixelsPerHour() >= 2 * kTimeLabelSpacing) {
        for (const int32_t minutes : kLabelMinutes) {
            if (columnsOf(minutes * 60) >= kTimeLabelSpacing) {
                step = minutes * 60;
                break;
            }
        }
    }
    std::vector<HeaderLabel> labels;
    // Starts at the first multiple of the step at or after the origin: with origin 08:10 and a
    // step of 30 minutes that is 08:30.
    for (int32_t at = (_originSeconds + step - 1) / step * step; at < kSecondsPerDay; at += step) {
        const int32_t x = xOfTime(timeOfSeconds(at));
        if (x >= _width) {
            break;
        }
        wchar_t text[8];
        if (step == 3600) {
            swprintf(text, 8, L"%02d", at / 3600);
        } else {
            swprintf(text, 8, L"%02d:%02d", at / 3600, at / 60 % 60);
        }
        labels.push_back({x, text});
    }
    return labels;
}

void TimeTable::paintGrid(CDC& dc, int32_t height) {
    const int32_t h = headerHeight();
    dc.fillRect(CRect(CPoint(0, h), CSize(_width, kBandHeight)), themeColor(211));
    // Four blocks of four rows cover the 16 cameras in two alternating colours.
    for (int32_t block = 0; block < 4; ++block) {
        dc.fillRect(CRect(CPoint(0, h + kBandHeight + 4 * kRowHeight * block), CSize(_width, 4 * kRowHeight)),
                    themeColor(block % 2 == 0 ? 212 : 213));
    }
    // The lines stop short by the scroll bar's height, if there is a bar.
    const int32_t bottom = height - (_scrollBar ? _scrollBar->getClientRect().height() : 0);
    // One-pixel lines, both ends drawn, as filled rectangles.
    const QColor line = platform::gfx::argbToQColor(themeColor(214));
    QPainter& painter = dc.painter();
    for (int32_t y = h + kBandHeight; y <= bottom; y += kRowHeight) {
        painter.fillRect(QRect(0, y, _width + 1, 1), line);
    }
    // Starts at the first full hour at or after the origin, 9 for 08:10, and includes 24 so that
    // the day's end gets a line too.
    for (int32_t hour = (_originSeconds + 3599) / 3600; hour <= 24; ++hour) {
        const int32_t x = columnsOf(hour * 3600 - _originSeconds);
        if (x > _width) {
            break;
        }
        painter.fillRect(QRect(x, h, 1, bottom - h + 1), line);
    }
}

// Needs the list in order of start and within one day, as mergeTimeSlices leaves each row: the
// search relies on the order and takes the first interval's date for the right edge. An empty list
// is checked before its front is read.
void TimeTable::addBars(const std::vector<Interval>& intervals, int32_t image, int32_t y) {
    // Sorted by start: nothing after the first interval that begins right of the table is visible.
    const DateTime rightEdge(intervals.empty() ? Date() : intervals.front().getBegin().getDate(),
                             timeAtX(_width));
    const auto end = std::upper_bound(intervals.begin(), intervals.end(), rightEdge,
                                      [](const DateTime& edge, const Interval& interval) {
                                          return edge < interval.getBegin();
                                      });
    for (auto it = intervals.begin(); it != end; ++it) {
        // Tested one by one, because intervals ordered by start need not be ordered by end.
        if (it->getEnd().getTime().secondsOfDay() < _originSeconds) {
            continue;
        }
        _bars.push_back(
            Bar{image, y, std::max(0, xOfTime(it->getBegin().getTime())), xOfTime(it->getEnd().getTime())});
    }
}

const std::vector<TimeTable::Bar>& TimeTable::bars() {
    const ViewKey key{_originSeconds, pixelsPerHour(), _width};
    // Repaints with an unchanged view, such as for a moved cursor, reuse the list.
    if (_barsKey == key) {
        return _bars;
    }
    _bars.clear();
    const int32_t h = headerHeight();
    const int32_t b = imageHeight(2131);
    auto rowY = [h, b](int32_t row) {
        // Centres the bar in its row; camera rows go one pixel lower because the grid line takes
        // their top pixel.
        return row == kBand ? h + (kBandHeight - b) / 2 : h + kBandHeight + kRowHeight * row + (kRowHeight - b) / 2 + 1;
    };
    for (const auto& [row, intervals] : _rows) {
        addBars(intervals, row == kBand ? 2134 : 2131, rowY(row));
    }
    // Added after the rows' own bars, so that they are painted over them.
    for (const auto& [row, common] : _overlaps) {
        addBars(common, 2133, rowY(row));
    }
    _barsKey = key;
    return _bars;
}

const QImage& TimeTable::barPicture(const Bitmap& image, int32_t barHeight) {
    // The cache key identifies the image's content, so a different theme picture gets an entry of
    // its own.
    BarPicture& kept = _barPictures[image.image().cacheKey()];
    const bool fits = image.getHeight() == barHeight;
    if (kept.width != _width || kept.fits != fits) {
        kept.width = _width;
        kept.fits = fits;
        // The strip is drawn without scaling, so only a picture of the bar's height may be used.
        // It has _width + 1 columns, as a bar can reach from column 0 to column _width. A null
        // result is kept too and saves testing the pixels again.
        kept.picture = fits ? repeatedColumn(image.image(), _width + 1) : QImage();
    }
    return kept.picture;
}

void TimeTable::paintRecordings(CDC& dc) {
    const int32_t barHeight = imageHeight(2131);
    for (const Bar& bar : bars()) {
        const Bitmap* image = themeImage(bar.image);
        if (!image) {
            continue;
        }
        // A bar's picture that is one column repeated is copied only as far as the table shows it; any
        // other is stretched over the whole bar.
        const QImage& repeated = barPicture(*image, barHeight);
        if (repeated.isNull()) {
            // x1 belongs to the bar, hence the + 1: an interval that begins and ends in one column
            // still shows one pixel.
            dc.drawImage(*image, CRect(CPoint(bar.x0, bar.y), CSize(bar.x1 - bar.x0 + 1, barHeight)));
        } else if (bar.x0 <= _width) {
            // A bar from 10 to 2000 in a table 480 wide is cut to 471 columns.
            const int32_t width = std::min(bar.x1, _width) - bar.x0 + 1;
            for (int32_t x = bar.x0; x < bar.x0 + width; x += repeated.width()) {
                dc.painter().drawImage(QPoint(x, bar.y), repeated,
                                       QRect(0, 0, std::min(repeated.width(), bar.x0 + width - x), barHeight));
            }
        }
    }
}

void TimeTable::paintCursor(CDC& dc, int32_t height) {
    if (!isValidTime(cursor)) {
        return;
    }
    const int32_t x = xOfTime(cursor);
    if (x < 0) {
        return;
    }
    const int32_t h = headerHeight();
    std::vector<CPoint> shape;
    // A diamond 4 pixels to each side of the cursor's column. Nearer the left edge its tip is cut
    // off: at x = 2 the edge crosses column 0 at h + 8 and h + 12, and at x = 0 the right half is
    // left as a triangle.
    if (x > 3) {
        shape = {CPoint(x, h + 6), CPoint(x - 4, h + 10), CPoint(x, h + 14), CPoint(x + 4, h + 10)};
    } else if (x >= 1) {
        shape = {CPoint(x, h + 6), CPoint(0, h + x + 6), CPoint(0, h - x + 14), CPoint(x, h + 14),
                 CPoint(x + 4, h + 10)};
    } else {
        shape = {CPoint(0, h + 6), CPoint(0, h + 14), CPoint(4, h + 10)};
    }
    dc.drawPolygon(shape, themeColor(201), 0xFF000000);
    QPainter& painter = dc.painter();
    // The pen and the hint are put back afterwards, so the children painted next do not inherit
    // them.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(platform::gfx::argbToQColor(themeColor(201)), 1);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawLine(x, h + 15, x, height);
    painter.restore();
}

// Runs for WM_DESTROY and again in the destructor, where it finds null pointers and does nothing
// more.
void TimeTable::destroyControls() {
    for (auto* control : std::initializer_list<CWnd*>{_scrollBar.get(), _zoomIn.get(), _zoomOut.get()}) {
        if (control && control->getSafeHwnd()) {
            control->destroyWindow();
        }
    }
    _children.clear();
    _scrollBar.reset();
    _zoomIn.reset();
    _zoomOut.reset();
}

LRESULT TimeTable::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // Messages held back here count as handled and do not reach the base class either.
    if (!reachesWindow(message, lParam)) {
        return 0;
    }
    const CPoint point(pointX(lParam), pointY(lParam));
    switch (message) {
    case WM_PAINT:
        onBufferedPaint();
        return 0;
    case WM_LBUTTONDOWN:
        onButtonDown(point);
        return 0;
    case WM_MOUSEMOVE:
        onMouseMove(point);
        return 0;
    case WM_MOUSELEAVE:
        _mouseInside = false;
        _trackingLeave = false;
        return 0;
    case WM_MOUSEWHEEL:
        // The wheel delta is a signed 16-bit value; without the cast a turn down would read as
        // 65416 instead of -120.
        onWheel(static_cast<int16_t>(hiWord(wParam)));
        return 0;
    case WM_COMMAND:
        if (loWord(wParam) == kZoomInId) {
            setZoom(_zoomLevel + 1);
        } else if (loWord(wParam) == kZoomOutId) {
            setZoom(_zoomLevel - 1);
        }
        return 0;
    case WM_HSCROLL:
        onScroll(loWord(wParam), hiWord(wParam));
        return 0;
    case WM_SIZE:
        // The base class still gets the message, whether or not the table has laid itself out.
        if (_created) {
            onSize(loWord(lParam));
        }
        break;
    case WM_DESTROY:
        destroyControls();
        break;
    default:
        break;
    }
    return PaintableWnd::windowProc(message, wParam, lParam);
}

