/*
 * Shows a list of items as a modal popup window and returns the position of the chosen one.
 * trackPopup lays out the items, creates the window, takes focus and capture and then blocks in
 * _loop, while windowProc feeds mouse, key and timer messages to the handlers. _highlighted is
 * both the item under the mouse and the result that trackPopup reads once close() has ended the
 * loop, so a handler that cancels must reset it to -1 before closing. Scrolling moves
 * _firstVisible, after which layoutFrom must recompute the rectangles used for painting and hit
 * testing.
 */
#include "uikit/PopupMenu.h"

#include <QWidget>
#include <algorithm>

#include "platform/ui/Monitors.h"
#include "platform/ui/VirtualKeys.h"

using namespace platform::ui;
using platform::gfx::FontStyleRegular;
using platform::gfx::FontUnit;
using platform::gfx::SizeF;

namespace {
// The face of the menu where the theme gives no item font (the controls' fallback).
const Font& layoutFallback() {
    // Built on the first call rather than at program start, then shared by the menus.
    static const Font font(L"Segoe UI", 9.0f);
    return font;
}

bool choosable(const PopupMenuItem& item) {
    // The mask is 2 | 8 = 10, so an emphasised item (flag 4) stays choosable.
    return !(item.flags & (PopupMenuItem::kNotChoosable | PopupMenuItem::kDisabled));
}
} // namespace

PopupMenu::PopupMenu(const LnfAttributes& attributes)
    : _attributes(attributes), _ownFont(L"Segoe UI", 12.0f, FontStyleRegular, FontUnit::Pixel) {}

PopupMenu::~PopupMenu() {
    // Done here while the object is still a PopupMenu; in the base destructor the virtual
    // windowProc would no longer reach this class.
    destroyWindow();
}

bool PopupMenu::appendItem(const wchar_t* text, int32_t id) {
    PopupMenuItem item;
    item.id = id;
    item.text = text ? text : L"";
    // The vector may reallocate here, so a pointer obtained from findItem must not be kept across
    // an append. The new item has no flags and an empty rectangle until trackPopup lays it out.
    _items.push_back(std::move(item));
    return true;
}

void PopupMenu::removeAllItems() {
    _items.clear();
    // The old index would refer to an item that no longer exists.
    _highlighted = -1;
}

// The pointer leads into _items, so a caller can change flags or text in place; appending or
// removing items ends its validity.
PopupMenuItem* PopupMenu::findItem(int32_t key, bool byPosition) {
    if (byPosition) {
        return key >= 0 && key < getItemCount() ? &_items[static_cast<size_t>(key)] : nullptr;
    }
    const auto found =
        std::find_if(_items.begin(), _items.end(), [key](const PopupMenuItem& i) { return i.id == key; });
    return found == _items.end() ? nullptr : &*found;
}

SizeF PopupMenu::measure(const PopupMenuItem& item) const {
    const Font* font = _attributes.getFont(9);
    if (!font) {
        font = &layoutFallback();
    }
    // Without an emphasis font the item is measured with the normal item font chosen above.
    if ((item.flags & PopupMenuItem::kEmphasis) && _attributes.getFont(10)) {
        font = _attributes.getFont(10);
    }
    return platform::gfx::measureString(item.text, *font);
}

const Font& PopupMenu::paintFont(int32_t key) const {
    const Font* font = _attributes.getFont(key);
    return font ? *font : _ownFont;
}

// Blocks until the menu closes. A menu that is already shown, has no items or cannot create its
// window answers -1 at once.
int32_t PopupMenu::trackPopup(int32_t x, int32_t y, int32_t alignment, bool allowScroll) {
    if (getSafeHwnd() || _items.empty()) {
        return -1;
    }
    // The same object can be shown repeatedly, so whatever the last run left behind is reset
    // before the layout.
    _firstVisible = 0;
    _highlighted = -1;
    _downActive = _upActive = false;
    _closing = false;
    _scrolling = allowScroll && getItemCount() > kVisibleItems;

    int32_t top = _scrolling ? kBandHeight + 1 : 1;
    int32_t widest = 0;
    for (size_t i = 0; i < _items.size(); ++i) {
        PopupMenuItem& item = _items[i];
        // In a scrolling menu items after the tenth still count for the width but add no height.
        // They share the y below the tenth row until layoutFrom moves them up.
        const bool counts = !_scrolling || i < static_cast<size_t>(kVisibleItems);
        item.x = 1;
        item.y = top;
        if (item.flags & PopupMenuItem::kSeparator) {
            item.height = 5;
            top += counts ? 5 : 0;
            continue;
        }
        const SizeF size = measure(item);
        // Two pixels of room above and below the text, and one more pixel as the gap to the next
        // item. A text 15 high gives an item of 19 and a step of 20, so ten of them under the
        // upper band run from 21 to 221.
        item.height = static_cast<int32_t>(size.height) + 4;
        widest = std::max(widest, static_cast<int32_t>(size.width));
        top += counts ? item.height + 1 : 0;
    }
    // The maximum is applied last and so wins over a larger minimum.
    const int32_t width = std::min(std::max(widest + 10, _minimumWidth), _maximumWidth);
    // The items span the menu, also where its minimum width makes it wider than the widest caption.
    for (PopupMenuItem& item : _items) {
        // With a widest caption of 80 and a window 150 wide this gives 148, which from x = 1
        // leaves a one-pixel edge on both sides.
        item.width = std::max(widest, width - 10) + 8;
    }
    // The upper band is already contained in top. With top at 221 the window becomes 261 high and
    // the lower band starts at 221, right after the tenth row.
    const int32_t height = top + (_scrolling ? 2 * kBandHeight : 0);

    // Created hidden at the unaligned point, because the monitor lookup below needs a window; the
    // final place is set by moveWindow before it is shown.
    if (!create(L"STATIC", L"", WS_POPUP, CRect(CPoint(x, y), CSize(width, height)), nullptr, 0)) {
        return -1;
    }
    MonitorInfo monitor;
    if (!getMonitorInfo(monitorFromWindow(handle(), MONITOR_DEFAULTTONEAREST), monitor)) {
        // Without monitor data the limits become so wide that the corrections below do not apply;
        // halving the extremes leaves room for the arithmetic.
        monitor.monitor = CRect(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
    }
    const int32_t horizontal = alignment & 0xF;
    const int32_t vertical = (alignment >> 4) & 0xF;
    // An alignment of 0x32 means right edge and vertical centre: for x = 500 and a width of 150
    // the menu starts at 350.
    x -= horizontal == 2 ? width : horizontal == 3 ? width / 2 : 0;
    y -= vertical == 2 ? height : vertical == 3 ? height / 2 : 0;
    if (x + width > monitor.monitor.right) {
        x = monitor.monitor.right - width;
    }
    if (y + height > monitor.monitor.bottom) {
        y = monitor.monitor.bottom - height;
    }
    moveWindow(CRect(CPoint(x, y), CSize(width, height)), false);
    if (_scrolling) {
        _upBand = CRect(0, 0, width, kBandHeight);
        _downBand = CRect(CPoint(0, height - 2 * kBandHeight), CSize(width, kBandHeight));
    }

    // The menu needs the keyboard focus to receive Escape, and losing that focus is what closes it
    // when the user turns to another window.
    setTopMost(true);
    widget()->setFocusPolicy(Qt::StrongFocus);
    showWindow(SW_SHOW);
    widget()->activateWindow();
    setFocus();
    // Only a shown window can hold the mouse.
    setCapture();
    // Showing, focusing or capturing can already have led to close(). Entering the loop then would
    // mean waiting for an end that has already been given.
    if (!_closing) {
        _loop.run();
    }
    destroyWindow();

    // Moving the mouse highlights disabled and unchoosable items too, so the highlight counts as a
    // choice only after this test.
    if (_highlighted >= 0 && _highlighted < getItemCount() &&
        choosable(_items[static_cast<size_t>(_highlighted)])) {
        return _highlighted;
    }
    return -1;
}

// Called from within windowProc, so it only hides the window and ends the loop; trackPopup
// destroys the window after the loop has returned.
void PopupMenu::close() {
    _closing = true;
    showWindow(SW_HIDE);
    _loop.end();
}

int32_t PopupMenu::itemAt(int32_t x, int32_t y) const {
    // Items scrolled out at the top keep the rectangles of an earlier layout and would give false
    // hits if the search began at 0.
    const int32_t first = _scrolling ? _firstVisible : 0;
    for (int32_t i = first; i < getItemCount(); ++i) {
        if (itemRect(i).contains(CPoint(x, y))) {
            return i;
        }
    }
    return -1;
}

CRect PopupMenu::itemRect(int32_t index) const {
    // An index of -1, meaning no item, gives an empty rectangle, so callers need no test of their
    // own.
    return index >= 0 && index < getItemCount() ? _items[static_cast<size_t>(index)].rect() : CRect();
}

// Stacks the items again from _firstVisible downwards. Widths stay as they are, since trackPopup
// measured the whole list for them.
void PopupMenu::layoutFrom() {
    int32_t top = _scrolling ? kBandHeight + 1 : 1;
    int32_t k = 0;
    for (size_t j = static_cast<size_t>(std::max(_firstVisible, 0)); j < _items.size(); ++j, ++k) {
        PopupMenuItem& item = _items[j];
        item.x = 1;
        item.y = top;
        if (item.flags & PopupMenuItem::kSeparator) {
            item.height = 5;
            top += k < kVisibleItems ? 5 : 0;
            continue;
        }
        item.height = static_cast<int32_t>(measure(item).height) + 4;
        top += k < kVisibleItems ? item.height + 1 : 0;
    }
    invalidate(false);
}

// One non-empty rectangle is enough for true, whatever the other one is.
bool PopupMenu::unionRect(const CRect& a, const CRect& b, CRect& out) {
    out = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
    return out.width() > 0 && out.height() > 0;
}

void PopupMenu::paintBand(CDC& dc, const CRect& band, ARGB color, const wchar_t* glyph) {
    // The pen also covers the end column and row: in a menu 150 wide the outline runs from column
    // 1 to 148, in line with the items' borders.
    drawOutline(dc, band.left + 1, band.top, band.width() - 3, band.height() - 2, color);
    drawControlText(dc, glyph, CRect(CPoint(band.left + 4, band.top), CSize(band.width() - 4, band.height())),
                    color, &paintFont(10), 0, 1);
}

void PopupMenu::paint(CDC& dc) {
    dc.fillSolidRect(getClientRect(), platform::gfx::rgb(12, 12, 12));
    if (_scrolling) {
        // With 12 items and _firstVisible at 2 exactly ten remain, so the lower band is drawn as
        // being at its end.
        const bool atBottom = getItemCount() - _firstVisible <= kVisibleItems;
        const bool atTop = _firstVisible == 0;
        paintBand(dc, _downBand, _attributes.getColor(atBottom ? 8 : _downActive ? 7 : 6), L"\u25BC");
        paintBand(dc, _upBand, _attributes.getColor(atTop ? 8 : _upActive ? 7 : 6), L"\u25B2");
    }
    const int32_t first = _scrolling ? _firstVisible : 0;
    const int32_t end = _scrolling ? std::min(getItemCount(), first + kVisibleItems) : getItemCount();
    for (int32_t i = first; i < end; ++i) {
        const PopupMenuItem& item = _items[static_cast<size_t>(i)];
        // The state is an offset into three colour groups: a highlighted item uses 1, 4 and 7, a
        // disabled one 2, 5 and 8 even under the mouse.
        const int32_t state = (item.flags & PopupMenuItem::kDisabled) ? 2 : i == _highlighted ? 1 : 0;
        dc.fillRect(item.rect(), _attributes.getColor(state));
        drawOutline(dc, item.x, item.y, item.width - 1, item.height - 1, _attributes.getColor(3 + state));
        drawControlText(dc, item.text, CRect(CPoint(item.x + 4, item.y), CSize(item.width - 4, item.height)),
                        _attributes.getColor(6 + state),
                        &paintFont((item.flags & PopupMenuItem::kEmphasis) ? 10 : 9), 0, 1);
    }
}

// Has no bound of its own; the caller must have checked that items remain below. The timer is
// rearmed so that holding the press goes on scrolling while _downActive is set.
void PopupMenu::scrollDown() {
    ++_firstVisible;
    layoutFrom();
    setTimer(kScrollTimer, kScrollPeriod);
}

void PopupMenu::scrollUp() {
    // The caller must have checked that _firstVisible is above 0, since a negative value would
    // break the index arithmetic in paint.
    --_firstVisible;
    layoutFrom();
    setTimer(kScrollTimer, kScrollPeriod);
}

void PopupMenu::onMouseMove(CPoint point) {
    if (_scrolling) {
        if (_downBand.contains(point) || _upBand.contains(point)) {
            bool& active = _downBand.contains(point) ? _downActive : _upActive;
            // The flag lets the timer start once on entry; restarting it on every move would keep
            // putting off the next tick.
            if (!active) {
                active = true;
                invalidate(false);
                setTimer(kScrollTimer, kScrollPeriod);
            }
            return;
        }
        killTimer(kScrollTimer);
        if (_downActive || _upActive) {
            _downActive = _upActive = false;
            invalidate(false);
        }
    }
    const int32_t index = itemAt(point.x, point.y);
    if (index != _highlighted) {
        CRect changed;
        // The union serves merely as a test that something visible changed; the redraw covers the
        // whole menu.
        if (unionRect(itemRect(_highlighted), itemRect(index), changed)) {
            invalidate(false);
        }
        _highlighted = index;
    }
}

void PopupMenu::onPress(CPoint point) {
    // The bands are tested before the items, because items beyond the visible ten have rectangles
    // in that area. A press on a band keeps the menu open even when nothing is left to scroll.
    if (_scrolling && _downBand.contains(point)) {
        if (getItemCount() - _firstVisible > kVisibleItems) {
            scrollDown();
        }
        return;
    }
    if (_scrolling && _upBand.contains(point)) {
        if (_firstVisible > 0) {
            scrollUp();
        }
        return;
    }
    // The captured mouse also delivers presses outside the menu; they find no item, and the menu
    // closes with -1.
    const int32_t index = itemAt(point.x, point.y);
    if (index >= 0 && (_items[static_cast<size_t>(index)].flags & PopupMenuItem::kDisabled)) {
        return;
    }
    // The press chooses what lies under it, also where no move came before it (a menu shown under a
    // mouse at rest); the entry already in force closes the menu without a choice.
    _highlighted = index;
    close();
}

LRESULT PopupMenu::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    const CPoint point(pointX(lParam), pointY(lParam));
    switch (message) {
    case WM_ERASEBKGND:
        return 0;
    case WM_PAINT: {
        auto dc = beginPaint(*this);
        if (!dc) {
            return 0;
        }
        const CRect client = getClientRect();
        const int32_t height = client.height() - (_scrolling ? kBandHeight : 0);
        platform::gfx::MemoryDC memory(client.width(), height);
        paint(memory);
        dc->bitBlt(CRect(0, 0, client.width(), height), memory.image(), CPoint(0, 0));
        return 0;
    }
    case WM_MOUSEMOVE:
        onMouseMove(point);
        return defWindowProc(message, wParam, lParam);
    case WM_TIMER:
        if (wParam == kScrollTimer) {
            // The limit is tested on each tick, so a timer still running at the end of the list
            // changes nothing.
            if (_downActive && getItemCount() - _firstVisible > kVisibleItems) {
                ++_firstVisible;
                layoutFrom();
            } else if (_upActive && _firstVisible > 0) {
                --_firstVisible;
                layoutFrom();
            }
        }
        return defWindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    // A quick second press arrives as a double click and has to scroll or choose like the first.
    case WM_LBUTTONDBLCLK:
        onPress(point);
        return 0;
    case WM_LBUTTONUP:
        if (_scrolling && (_downActive || _upActive)) {
            // The active flag stays set, so moves within the band do not restart the timer;
            // another press or leaving and entering again does.
            killTimer(kScrollTimer);
        }
        return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Cleared before closing, or trackPopup would return the item under the mouse as the
        // choice.
        _highlighted = -1;
        close();
        return 0;
    case WM_KEYDOWN:
        if (wParam != VK_ESCAPE) {
            return defWindowProc(message, wParam, lParam);
        }
        _highlighted = -1;
        close();
        return 0;
    case WM_KILLFOCUS:
        close();
        return 0;
    case WM_DESTROY:
        killTimer(kScrollTimer);
        if (getCapture() == this) {
            releaseCapture();
        }
        return defWindowProc(message, wParam, lParam);
    default:
        return CWnd::windowProc(message, wParam, lParam);
    }
}
