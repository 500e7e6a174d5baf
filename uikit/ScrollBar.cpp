/*
 * Draws a scroll bar from theme images and turns mouse input into scroll messages for the owner
 * window. The bar keeps no scroll position: updateThumb reads the owner's scroll info through
 * ownerState and derives the thumb from it. An action therefore first sends its request and then
 * calls updateThumb, which shows whatever the owner has made of it. The base class handles
 * messages, painting and the two arrow buttons, while the vertical and horizontal classes supply
 * geometry and request codes for their axis.
 */
#include "uikit/ScrollBar.h"

#include "platform/ui/ScrollInfo.h"

using namespace platform::ui;

namespace {
// Images 1 to 4 or 5 to 8 of the bar as the arrow's images 0 to 3.
LnfAttributes arrowAttributes(const LnfAttributes& bar, int32_t first) {
    LnfAttributes arrow;
    for (int32_t key = 0; key < 4; ++key) {
        // With first = 5 the bar's images 5 to 8 become the arrow's 0 to 3; a missing image leaves
        // its key unset.
        if (const Bitmap* image = bar.getImage(first + key)) {
            arrow.stateImages[key] = image;
        }
    }
    return arrow;
}
} // namespace

bool ScrollBar::registerWindowClass() {
    return WindowClasses::registerClass(kRegisteredName, L"SCROLLBAR");
}

ScrollBar::ScrollBar() {
    // A quick second press on the track then arrives as a normal press and pages again.
    _doubleClicks = false;
}

ScrollBar::~ScrollBar() {
    destroyArrows();
}

void ScrollBar::create(const wchar_t* className, const wchar_t*, int32_t x, int32_t y, int32_t width,
                       int32_t height, CWnd* parent, uint32_t id) {
    // The hover, drag and disabled thumbs fall back to the normal one, so paint finds an image in
    // each state when only image 9 is given.
    if (const Bitmap* thumb = _attributes.getImage(9)) {
        for (int32_t key = 10; key <= 12; ++key) {
            if (!_attributes.getImage(key)) {
                _attributes.stateImages[key] = thumb;
            }
        }
    }
    if (!createControlWindow(className, WS_CHILD | WS_VISIBLE, CRect(CPoint(x, y), CSize(width, height)),
                             parent, id)) {
        // No arrows exist after a failure; the geometry code copes, since a missing arrow measures
        // 0.
        return;
    }
    _firstArrow = std::make_unique<ImageButton>();
    _firstArrow->create(0, 0, this, kFirstArrowId, arrowAttributes(_attributes, 1));
    _secondArrow = std::make_unique<ImageButton>();
    _secondArrow->create(0, 0, this, kSecondArrowId, arrowAttributes(_attributes, 5));
    // Plain pointers for painting; the unique_ptr members own the buttons.
    _children = {_firstArrow.get(), _secondArrow.get()};
    _firstArrow->setRepeatInterval(kArrowRepeat);
    _secondArrow->setRepeatInterval(kArrowRepeat);
    // Set last, because WM_SIZE can arrive while the window is being created, before there are
    // arrows to place.
    _created = true;
}

// Runs on WM_DESTROY and again from the destructor, where the null test makes it harmless. The
// child list is emptied first so that paint cannot meet a deleted arrow.
void ScrollBar::destroyArrows() {
    _children.clear();
    for (auto* arrow : {&_firstArrow, &_secondArrow}) {
        if (*arrow) {
            (*arrow)->destroyWindow();
            arrow->reset();
        }
    }
}

// Sends nothing to the owner, which already has the last position from the tracking messages.
void ScrollBar::endThumbDrag(int32_t, int32_t) {
    if (_dragging) {
        _dragging = false;
        _grabOffset = 0;
        invalidate(true);
    }
}

ScrollBar::OwnerState ScrollBar::ownerState(int bar) const {
    OwnerState state;
    SCROLLINFO info;
    CWnd* owner = getOwner();
    if (!owner || !getScrollInfo(*owner, bar, info)) {
        return state;
    }
    state.minimum = info.nMin;
    state.maximum = info.nMax;
    state.page = static_cast<int32_t>(info.nPage);
    state.position = info.nPos;
    // The highest position reachable with a full page: a range of 0 to 99 with a page of 10 gives
    // a limit of 90, while range is 99.
    state.limit = info.nMax + 1 - state.page;
    state.range = info.nMax - info.nMin;
    return state;
}

bool ScrollBar::scrollableIn(int bar) const {
    const OwnerState state = ownerState(bar);
    // A page that covers everything, such as 100 for 0 to 99, gives a limit of 0 and nothing to
    // scroll. The range test also protects the divisions in updateThumb.
    return state.limit > 0 && state.range > 0;
}

void ScrollBar::sendOwner(uint32_t message, uint16_t request, uint16_t position) {
    if (CWnd* owner = getOwner()) {
        // The send returns after the owner has handled the request, so its scroll info can be read
        // right afterwards. An lParam of 0 is the Win32 form for a window's own scroll bar,
        // matching the SB_VERT and SB_HORZ info read here.
        sendMessage(owner->handle(), message, makeWParam(request, position), 0);
    }
}

void ScrollBar::enableArrows(bool enable) {
    for (ImageButton* arrow : {_firstArrow.get(), _secondArrow.get()}) {
        if (arrow) {
            arrow->enableWindow(enable);
        }
    }
}

int32_t ScrollBar::arrowWidth(const ImageButton* arrow) const {
    return arrow ? arrow->getWidth() : 0;
}

int32_t ScrollBar::arrowHeight(const ImageButton* arrow) const {
    return arrow ? arrow->getHeight() : 0;
}

bool ScrollBar::inThumb(CPoint point) const {
    return getThumbRect().contains(point);
}

void ScrollBar::paint(CDC* dc) {
    const CRect client = getClientRect();
    const Bitmap* track = _attributes.getImage(0);
    if (track && track->lastStatusOk()) {
        dc->blitImage(*track, client);
    }
    // Disabled outranks dragging, and dragging outranks hover.
    const int32_t key = !isWindowEnabled() ? 12 : _dragging ? 11 : _hover ? 10 : 9;
    const Bitmap* thumb = _attributes.getImage(key);
    if (thumb && thumb->lastStatusOk()) {
        dc->blitImage(*thumb, getThumbRect());
    }
    // Painted last so that the arrows lie over the track.
    for (PaintableWnd* child : _children) {
        paintChild(*dc, child);
    }
}

LRESULT ScrollBar::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (!reachesWindow(message, lParam)) {
        return 0;
    }
    const CPoint point(pointX(lParam), pointY(lParam));
    switch (message) {
    case WM_PAINT:
        onBufferedPaint();
        return 0;
    case WM_LBUTTONDOWN:
        if (isScrollable()) {
            if (inThumb(point)) {
                // Capture keeps the moves coming when the mouse leaves the bar, and holding it is
                // also what marks a drag for the move and release cases.
                setCapture();
                beginThumbDrag(point.x, point.y);
            } else {
                pageToward(point.x, point.y);
                updateThumb(true);
            }
        }
        return 0;
    case WM_MOUSEMOVE:
        if (getCapture() == this) {
            dragThumbTo(point.x, point.y);
        } else if (!_hover && isScrollable() && inThumb(point)) {
            // Hover begins on the thumb but ends when the mouse leaves the whole bar, not just the
            // thumb.
            _hover = true;
            invalidate(true);
            trackMouseLeave();
        }
        return 0;
    case WM_LBUTTONUP:
        if (getCapture() == this) {
            releaseCapture();
            endThumbDrag(point.x, point.y);
        }
        return 0;
    case WM_MOUSELEAVE:
        _dragging = false;
        _hover = false;
        invalidate(true);
        return 0;
    case WM_COMMAND:
        // The arrows' clicks, including their repeats while held, arrive here as commands told
        // apart by the id in the low word.
        if (loWord(wParam) == kFirstArrowId) {
            lineUp();
            updateThumb(true);
        } else if (loWord(wParam) == kSecondArrowId) {
            lineDown();
            updateThumb(true);
        }
        return 0;
    case WM_SIZE:
        defWindowProc(message, wParam, lParam);
        if (_created) {
            // For WM_SIZE the two halves of lParam hold the new client width and height, not a
            // point.
            placeArrows(pointX(lParam), pointY(lParam));
            updateThumb(false);
        }
        return 0;
    case WM_DESTROY:
        destroyArrows();
        return defWindowProc(message, wParam, lParam);
    default:
        return PaintableWnd::windowProc(message, wParam, lParam);
    }
}

// Vertical.

void VerticalScrollBar::createBar(int32_t x, int32_t y, int32_t length, CWnd* parent, uint32_t id,
                                  const LnfAttributes& attributes) {
    // Must precede create, which takes the arrow and thumb images from _attributes.
    _attributes = attributes;
    const Bitmap* track = _attributes.getImage(0);
    const int32_t width = track ? track->getWidth() : 0;
    create(kClassName, nullptr, x, y, width, length, parent, id);
    // Needed explicitly, since size messages during creation are skipped while _created is false.
    placeArrows(width, length);
    updateThumb(true);
}

void VerticalScrollBar::updateThumb(bool redraw) {
    const OwnerState state = ownerState(SB_VERT);
    const CRect client = getClientRect();
    const int32_t first = arrowHeight(_firstArrow.get());
    const int32_t track = client.height() - first - arrowHeight(_secondArrow.get());
    const bool scrollable = state.limit > 0 && state.range > 0;
    // With nothing to scroll the thumb fills the track and the arrows are disabled.
    if (!scrollable) {
        _thumbX = 0;
        _thumbY = first;
        _thumbWidth = client.width();
        _thumbHeight = track;
    } else {
        // With a height of 200 and arrows of 16 the track is 168. For a range of 99 and a page of
        // 20 the thumb is 168 * 20 / 99 = 33, or kMinimumThumb if larger; position 50 puts it at
        // 84 + 16 = 100. The 64-bit products cannot overflow on large ranges.
        _thumbHeight =
            std::max(static_cast<int32_t>(int64_t{track} * state.page / state.range), kMinimumThumb);
        _thumbY = static_cast<int32_t>(int64_t{track} * state.position / state.range) + first;
        _thumbX = 0;
        _thumbWidth = client.width();
    }
    enableArrows(scrollable);
    if (redraw) {
        redrawWindow();
    }
}

void VerticalScrollBar::placeArrows(int32_t, int32_t height) {
    if (_secondArrow) {
        const int32_t arrow = _secondArrow->getHeight();
        // The first arrow stays at the origin where it was created; just this one follows the
        // bar's length.
        _secondArrow->moveWindow(CRect(CPoint(0, height - arrow), CSize(_secondArrow->getWidth(), arrow)),
                                 false);
    }
}

void VerticalScrollBar::lineUp() {
    sendOwner(WM_VSCROLL, SB_LINEUP);
}

void VerticalScrollBar::lineDown() {
    sendOwner(WM_VSCROLL, SB_LINEDOWN);
}

void VerticalScrollBar::pageToward(int32_t, int32_t y) {
    // windowProc has already ruled out the thumb itself, so a y beyond its top edge means the
    // track below it.
    if (y < _thumbY) {
        sendOwner(WM_VSCROLL, SB_PAGEUP);
    } else if (y > _thumbY) {
        sendOwner(WM_VSCROLL, SB_PAGEDOWN);
    }
}

void VerticalScrollBar::beginThumbDrag(int32_t, int32_t y) {
    // Keeps the gripped spot under the mouse: a thumb at 100 pressed at 110 stores 10, and a move
    // to 130 asks for a thumb top of 120.
    _grabOffset = y - _thumbY;
    _dragging = true;
    invalidate(true);
}

void VerticalScrollBar::dragThumbTo(int32_t, int32_t y) {
    const int32_t p = y - _grabOffset;
    const int32_t first = arrowHeight(_firstArrow.get());
    const OwnerState state = ownerState(SB_VERT);
    // Dragged above the track, which means position 0; nothing is sent when the owner is already
    // there.
    if (p < first) {
        if (state.position <= 0) {
            return;
        }
        sendOwner(WM_VSCROLL, SB_THUMBTRACK, 0);
    } else {
        // The distance the thumb can travel, matched to the limit. With a height of 200, arrows of
        // 16 and a thumb of 33 it is 135; a thumb top of 83 is 67 along, and 67 * 90 / 135 gives
        // position 44.
        const int32_t free =
            getClientRect().height() - (first + _thumbHeight + arrowHeight(_secondArrow.get()));
        // A thumb that fills the track cannot move, and the division below needs a positive value.
        if (free <= 0) {
            return;
        }
        const auto position = static_cast<uint16_t>(int64_t{p - first} * state.limit / free);
        sendOwner(WM_VSCROLL, SB_THUMBTRACK, position);
    }
    // The thumb goes where the owner's new position puts it, not directly to the mouse.
    updateThumb(true);
}

bool VerticalScrollBar::isScrollable() {
    return scrollableIn(SB_VERT);
}

// Horizontal.

void HorizontalScrollBar::createBar(int32_t x, int32_t y, int32_t length, CWnd* parent, uint32_t id,
                                    const LnfAttributes& attributes) {
    _attributes = attributes;
    // The track image sets the thickness of the bar; without one it is 0.
    const Bitmap* track = _attributes.getImage(0);
    const int32_t height = track ? track->getHeight() : 0;
    create(kClassName, nullptr, x, y, length, height, parent, id);
    placeArrows(length, height);
    updateThumb(false);
}

void HorizontalScrollBar::updateThumb(bool redraw) {
    const OwnerState state = ownerState(SB_HORZ);
    const CRect client = getClientRect();
    const int32_t first = arrowWidth(_firstArrow.get());
    const int32_t track = client.width() - first - arrowWidth(_secondArrow.get());
    const bool scrollable = state.limit > 0 && state.range > 0;
    if (!scrollable) {
        _thumbX = first;
        _thumbWidth = track;
    } else {
        _thumbWidth =
            std::max(static_cast<int32_t>(int64_t{track} * state.page / state.range), kMinimumThumb);
        // Applied after the minimum size, so a scrollable bar's thumb stays at least one pixel
        // shorter than the track, even where the track is shorter than kMinimumThumb.
        if (_thumbWidth >= track) {
            _thumbWidth = track - 1;
        }
        const int64_t scaled = int64_t{track} * state.position;
        // Rounds up, unlike the vertical bar: 168 * 50 / 99 is 84 with a remainder, so the thumb
        // starts 85 pixels after the first arrow.
        _thumbX = first + static_cast<int32_t>(scaled / state.range + (scaled % state.range != 0 ? 1 : 0));
    }
    _thumbY = 0;
    _thumbHeight = client.height();
    enableArrows(scrollable);
    if (redraw) {
        redrawWindow();
    }
}

void HorizontalScrollBar::placeArrows(int32_t width, int32_t) {
    if (_secondArrow) {
        const int32_t arrow = _secondArrow->getWidth();
        _secondArrow->moveWindow(CRect(CPoint(width - arrow, 0), CSize(arrow, _secondArrow->getHeight())),
                                 false);
    }
}

void HorizontalScrollBar::lineUp() {
    // Up stands for towards the minimum on both axes, so the base class can treat its arrows
    // alike.
    sendOwner(WM_HSCROLL, SB_LINELEFT);
}

void HorizontalScrollBar::lineDown() {
    sendOwner(WM_HSCROLL, SB_LINERIGHT);
}

void HorizontalScrollBar::pageToward(int32_t x, int32_t) {
    if (x < _thumbX) {
        sendOwner(WM_HSCROLL, SB_PAGELEFT);
    } else if (x > _thumbX) {
        sendOwner(WM_HSCROLL, SB_PAGERIGHT);
    }
}

void HorizontalScrollBar::beginThumbDrag(int32_t x, int32_t) {
    _grabOffset = x - _thumbX;
    _dragging = true;
    invalidate(true);
}

void HorizontalScrollBar::dragThumbTo(int32_t x, int32_t) {
    // The same mapping as in the vertical bar, along x: the wanted left edge of the thumb is
    // scaled from the free travel to the limit.
    const int32_t p = x - _grabOffset;
    const int32_t first = arrowWidth(_firstArrow.get());
    const OwnerState state = ownerState(SB_HORZ);
    if (p < first) {
        if (state.position <= 0) {
            return;
        }
        sendOwner(WM_HSCROLL, SB_THUMBTRACK, 0);
    } else {
        const int32_t free = getClientRect().width() - (first + _thumbWidth + arrowWidth(_secondArrow.get()));
        if (free <= 0) {
            return;
        }
        const auto position = static_cast<uint16_t>(int64_t{p - first} * state.limit / free);
        sendOwner(WM_HSCROLL, SB_THUMBTRACK, position);
    }
    updateThumb(true);
}

bool HorizontalScrollBar::isScrollable() {
    return scrollableIn(SB_HORZ);
}
