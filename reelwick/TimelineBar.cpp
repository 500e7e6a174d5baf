/*
 * Runs the timeline's window: it lays out the areas, turns mouse, wheel and scroll messages into
 * changes of the shown time, zoom or first row, and asks for repaints. Messages enter through
 * windowProc, which hands them to the on... methods; these change the scale or the row and
 * invalidate only the part affected. A picked time goes to the listener in two steps, first
 * chooseSection and then, unless the choice is negative, timeSelected. Mouse positions are window
 * coordinates, while the scale counts pixels from the right edge of the label column, hence the
 * repeated subtraction of kLabelWidth.
 */
#include "reelwick/TimelineBar.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "platform/ui/ControlStyles.h"
#include "platform/ui/ScrollInfo.h"

using namespace platform::ui;
namespace {
// Puts the tool tip's lower edge on the ruler's lower edge, so it covers none of the strip or the
// rows.
constexpr int32_t kToolTipTop = TimelineBar::kRulerHeight - TimelineToolTip::kHeight;

// The scroll bar's pictures: a dark track, grey arrows and a light thumb, 16 pixels wide.
std::unique_ptr<Bitmap> scrollPicture(int32_t height, QColor fill, int arrow) {
    QImage image(TimelineBar::kScrollBarWidth, height, QImage::Format_ARGB32);
    image.fill(fill);
    // The sign picks the arrow: negative points up, positive down, and 0 leaves the plain fill.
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
} // namespace

// The listener is not owned and may be null; each call to it is guarded.
TimelineBar::TimelineBar(ITimelineBarListener* listener) : _listener(listener) {}

TimelineBar::~TimelineBar() = default;

void TimelineBar::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                         const LnfAttributes& look) {
    _look = look;
    _width = width;
    _height = height;
    // On failure _created stays false, and paint then draws nothing.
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
    // Key 0 is the track, 1 to 4 the up arrow, 5 to 8 the down arrow and 9 the thumb. The look
    // holds bare pointers, so _scrollImages must keep the bitmaps alive as long as the scroll bar
    // uses them.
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
    // Set last: until then a WM_SIZE only stores the new size and does not lay out children that
    // are still being made.
    _created = true;
}

CRect TimelineBar::plotArea() const {
    // The maximum keeps the rectangle from turning inside out when the window is narrower than the
    // label column; the areas below do the same.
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
    // The division drops the remainder. With a height of 160 the step is (160 - 55) / 4 = 26, so
    // the rows start at 58, 84, 110 and 136 and are 23 high, with a gap of 3 above each. A row
    // starts at x 0 and so includes its label.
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
    // The column of the current time, in window coordinates: a width of 440 gives 40 + 200 = 240.
    return kLabelWidth + (_width - kLabelWidth) / 2;
}

void TimelineBar::invalidateData() {
    if (widget()) {
        // The label column does not depend on the time, and the scroll bar's column is left out
        // while the bar is shown, so neither is repainted on each step of a drag.
        const int32_t right = _cameraCount > kVisibleRows ? _width - kScrollBarWidth : _width;
        widget()->update(QRect(kLabelWidth, 0, _width - kLabelWidth, kRowsTop));
        widget()->update(QRect(kLabelWidth, kRowsTop, right - kLabelWidth, _height - kRowsTop));
    }
}

void TimelineBar::invalidateRows() {
    if (widget()) {
        const int32_t right = _cameraCount > kVisibleRows ? _width - kScrollBarWidth : _width;
        // Starts at x 0, unlike invalidateData, because the camera labels change with the first
        // row.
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
    // The position goes back to 0, so _firstRow has to be 0 whenever this is called. With 16
    // cameras the maximum is 12 and the range 0 to 13.
    info.nPos = 0;
    setScrollInfo(*this, SB_VERT, info);
}

void TimelineBar::setCameraCount(int32_t count) {
    if (count == _cameraCount) {
        return;
    }
    _cameraCount = count;
    // Negative with fewer than four cameras, such as -2 for two; setScrollRange and onScroll raise
    // it to 0 where they need a valid row.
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
    // The axis moves under a resting mouse, so the time at its column has changed although no
    // mouse message came.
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
    // The bar is composed off screen and copied in one go, which avoids flicker; the children
    // follow because the copy would cover them. The size is at least 1 by 1 so that the bitmap is
    // never empty.
    platform::gfx::MemoryDC memory(std::max(1, _width), std::max(1, _height));
    draw(memory);
    dc->bitBlt(CRect(0, 0, _width, _height), memory.image(), CPoint(0, 0));
    for (PaintableWnd* child : _children) {
        paintChild(*dc, child);
    }
}
void TimelineBar::onButtonDown(CPoint point) {
    if (!dataArea().contains(point)) {
        return;
    }
    // With the capture, moves and the release still arrive when the mouse leaves the window during
    // the drag.
    setCapture();
    _dragging = true;
    // Kept so that onButtonUp can tell whether the time moved and can go back to it when the
    // choice is dismissed.
    _dragStart = currentTime();
    _lastDragX = point.x;
}

void TimelineBar::onMouseMove(CPoint point) {
    // Wheel messages go to the window with the focus, so hovering is enough to zoom.
    if (getFocus() != this) {
        setFocus();
    }
    // A leave request is used up by one WM_MOUSELEAVE, which clears the flag so that the next move
    // asks again.
    if (!_leaveAsked) {
        trackMouseLeave();
        _leaveAsked = true;
    }
    const bool inside = dataArea().contains(point);
    if (inside || _dragging) {
        // During a drag the tool tip stays centred over the current time; otherwise it follows the
        // mouse.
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
        // With -1 setCurrentTime leaves the tool tip's time alone.
        _mouseX = -1;
    }
    if (_dragging) {
        const int32_t moved = std::abs(_lastDragX - point.x);
        if (moved > 0) {
            // Dragging right pulls earlier times into view: at 60 seconds per pixel, 5 pixels to
            // the right take the time back 300 seconds.
            const int64_t seconds = int64_t{moved} * _scale.secondsPerPixel();
            _scale.setCurrentTime(currentTime().addSeconds(point.x > _lastDragX ? -seconds : seconds));
            // The next move then counts only its own distance.
            _lastDragX = point.x;
            _toolTip.setTime(currentTime());
            invalidateData();
        }
    }
}

void TimelineBar::onButtonUp() {
    if (_dragging) {
        // Cleared before the listener is called, because setCurrentTime is ignored during a drag
        // and a call made from within the listener must take effect.
        _dragging = false;
        const DateTime now = currentTime();
        // A drag that ends where nothing is recorded keeps its new time but announces nothing, and
        // a click without movement picks nothing.
        if (!(now == _dragStart) && _days.isRecorded(now)) {
            // Stays 0, an accepted choice, when there is no listener to change it.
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
    // The second release after a double click finds _dragging false and only releases the capture.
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
    // One zoom step per message, however large the delta; at either end nothing changes and
    // nothing is repainted.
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
        // A thumb position past the last row is dropped, while the other requests are clamped
        // below.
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
    // With 16 cameras, a page down from row 10 asks for 14 and stops at 12.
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
        // The high word is signed: without the cast, turning the wheel back would read as a large
        // positive delta and zoom in.
        onWheel(static_cast<int16_t>(hiWord(wParam)));
        return 0;
    case WM_MOUSELEAVE:
        // This can also come during a drag; the next move shows the tool tip again.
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
        // Size and destroy go on to the base class, unlike the messages above, which are finished
        // here.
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
