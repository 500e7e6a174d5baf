/*
 * Keeps the themed scroll bars and their corner box lined up with a view and shows or hides them
 * as its content starts or stops overflowing. create registers scroll callbacks that refresh a
 * thumb and then compare the overflow with the stored need flags; window messages passed to follow
 * lead to the same placement and visibility steps. There are two modes. While a rectangle from
 * placeView is remembered, the view gives up room for the shown bars; without one, the view keeps
 * its size and the bars go just outside its client area.
 */
#include "uikit/ViewScrollBars.h"

#include <QWidget>

#include "platform/ui/Messages.h"
#include "platform/ui/ScrollInfo.h"

using namespace platform::ui;

namespace {
// Whether the view's content goes beyond what it shows in the direction.
bool overflows(const CWnd& view, int bar) {
    SCROLLINFO info;
    // The scroll range includes both ends, hence the + 1: with nMin 0 and nPage 100, nMax 99 gives
    // 100 > 100, no overflow, while nMax 100 gives 101 and overflows. Failing to get the scroll
    // info counts as no overflow.
    return getScrollInfo(view, bar, info) && info.nMax - info.nMin + 1 > static_cast<int32_t>(info.nPage);
}
} // namespace

void ViewScrollBars::create(CWnd& view, CWnd* parent, int32_t width, int32_t height,
                            const LnfAttributes* vertical, const LnfAttributes* horizontal) {
    // Stored before the callbacks are registered, because followOverflow does nothing without it.
    _view = &view;
    if (vertical) {
        _vertical = std::make_unique<VerticalScrollBar>();
        _vertical->createBar(0, 0, height, parent, kVerticalBarId, *vertical);
        _vertical->setOwner(&view);
    }
    if (horizontal) {
        _horizontal = std::make_unique<HorizontalScrollBar>();
        _horizontal->createBar(0, 0, width, parent, kHorizontalBarId, *horizontal);
        _horizontal->setOwner(&view);
    }
    // The corner box exists only when both bars do. It is created even if image 13 is absent, and
    // placeBeside later moves it without changing its size.
    if (vertical && horizontal) {
        LnfAttributes corner;
        if (const Bitmap* image = vertical->getImage(13)) {
            corner.stateImages[0] = image;
        }
        _corner = std::make_unique<ImageBox>();
        _corner->create(0, 0, 0, 0, parent, kCornerId, corner);
    }
    // The bars start in the view's own state; from then on they follow each change of it.
    show(!view.widget() || !view.widget()->isHidden());
    // The bars follow every change of the view's scroll state: scrolling by the bars, the wheel and the
    // keys, rows or columns inserted and deleted, items opened and closed.
    onScrollChanged(view, SB_VERT, [this] {
        // The pointer is null for a direction created without attributes, and for both directions
        // after destroy.
        if (_vertical) {
            _vertical->updateThumb(true);
        }
        // Both directions are checked again here, whichever of them changed.
        followOverflow();
    });
    onScrollChanged(view, SB_HORZ, [this] {
        if (_horizontal) {
            _horizontal->updateThumb(true);
        }
        followOverflow();
    });
}

int32_t ViewScrollBars::verticalWidth() const {
    // A bar that is absent or not needed takes no room, so callers can subtract or add this
    // without asking which bars show.
    return _vertical && _verticalNeeded ? _vertical->getClientRect().width() : 0;
}

int32_t ViewScrollBars::horizontalHeight() const {
    return _horizontal && _horizontalNeeded ? _horizontal->getClientRect().height() : 0;
}

CRect ViewScrollBars::viewRect(const CRect& rect) const {
    // Depends on the need flags being current. In a 200 by 100 rectangle with a 16 wide vertical
    // bar needed and no horizontal one, the view gets 184 by 100.
    return CRect(rect.topLeft(), CSize(rect.width() - verticalWidth(), rect.height() - horizontalHeight()));
}

void ViewScrollBars::placeView(CWnd& view, const CRect& rect, bool repaint) {
    _area = rect;
    // The flags must be set before viewRect is called, since the thickness it subtracts comes from
    // them.
    _verticalNeeded = overflows(view, SB_VERT);
    _horizontalNeeded = overflows(view, SB_HORZ);
    applyVisibility();
    const CRect own = viewRect(rect);
    // Recorded before the move: a WM_SIZE or WM_MOVE arriving during it is compared with this
    // rectangle in follow, and a stale value would make follow forget the area.
    _placed = own;
    // The qualified call runs CWnd's own version, so an override in the view's class is not
    // entered.
    view.CWnd::moveWindow(own, repaint);
    placeBeside(view, own.width(), own.height());
}

bool ViewScrollBars::follow(CWnd& view, uint32_t message, WPARAM wParam, LPARAM lParam) {
    // A view moved or sized by another road keeps that place: its bars go beside it from then on.
    // (The toolkit's late notices of the place given here, as when the view is first shown, change nothing.)
    const CWnd* parent = view.getParent();
    // Once the area is dropped, followOverflow stops resizing the view until placeView is called
    // again.
    if ((message == WM_SIZE || message == WM_MOVE) && _area && parent && parent->childRect(view) != _placed) {
        _area.reset();
    }
    switch (message) {
    case WM_SIZE:
        view.defWindowProc(message, wParam, lParam);
        // WM_SIZE carries the new client width and height in lParam, so they need not be asked
        // for.
        placeBeside(view, pointX(lParam), pointY(lParam));
        return true;
    case WM_MOVE: {
        view.defWindowProc(message, wParam, lParam);
        // WM_MOVE carries a position and no size, so the client size is read from the view.
        const CRect client = view.getClientRect();
        placeBeside(view, client.width(), client.height());
        return true;
    }
    case WM_SHOWWINDOW:
        view.defWindowProc(message, wParam, lParam);
        show(wParam != 0);
        return true;
    default:
        return false;
    }
}

void ViewScrollBars::scrollHeld(CWnd& view, const std::function<void()>& scroll) {
    view.setRedraw(false);
    scroll();
    // Drawing is turned on again before the redraw is requested, so that the request does not fall
    // while the view is still held.
    view.setRedraw(true);
    view.redrawWindow();
}

CSize ViewScrollBars::placeBeside(const CWnd& view, int32_t clientWidth, int32_t clientHeight) {
    // Set before the early return, so total() is up to date even when there is no parent or window
    // to place bars in.
    _total = CSize(clientWidth + verticalWidth(), clientHeight + horizontalHeight());
    CWnd* parent = view.getParent();
    if (!parent || !view.getSafeHwnd()) {
        return _total;
    }
    // A hidden bar keeps its place and thickness, ready to show; each bar meets the corner only while
    // the other shows too.
    const bool both = _verticalNeeded && _horizontalNeeded;
    const CRect place = parent->childRect(view);
    if (_vertical) {
        // The bar keeps its own width and takes the view's height. When both bars are needed each
        // grows by one pixel into the corner: a client area of 184 by 84 gives a vertical bar 85
        // high and a horizontal bar 185 wide.
        _vertical->moveWindow(CRect(CPoint(place.left + clientWidth, place.top),
                                    CSize(_vertical->getClientRect().width(),
                                          clientHeight + (_horizontal && both ? 1 : 0))),
                              false);
    }
    if (_horizontal) {
        _horizontal->moveWindow(CRect(CPoint(place.left, place.top + clientHeight),
                                      CSize(clientWidth + (_vertical && both ? 1 : 0),
                                            _horizontal->getClientRect().height())),
                                false);
    }
    if (_corner) {
        _corner->moveWindow(CRect(CPoint(place.left + clientWidth, place.top + clientHeight),
                                  _corner->getClientRect().size()),
                            false);
    }
    return _total;
}

void ViewScrollBars::show(bool visible) {
    // Kept apart from the need flags, so a bar whose overflow changes while the view is hidden
    // stays hidden and appears when the view is shown.
    _viewShown = visible;
    applyVisibility();
}

void ViewScrollBars::followOverflow() {
    if (!_view || !_view->getSafeHwnd()) {
        return;
    }
    const bool vertical = overflows(*_view, SB_VERT);
    const bool horizontal = overflows(*_view, SB_HORZ);
    // Most scrolling changes neither flag, and then no window is moved or shown again.
    if (vertical == _verticalNeeded && horizontal == _horizontalNeeded) {
        return;
    }
    // With a remembered area the whole placement is redone, so the view gives up or regains the
    // bar's thickness. Otherwise the view stays as it is and the bars alone are updated below.
    if (_area) {
        placeView(*_view, *_area, true);
        return;
    }
    _verticalNeeded = vertical;
    _horizontalNeeded = horizontal;
    applyVisibility();
    const CRect client = _view->getClientRect();
    placeBeside(*_view, client.width(), client.height());
}

void ViewScrollBars::applyVisibility() {
    const auto apply = [](CWnd* companion, bool visible) {
        if (companion) {
            companion->showWindow(visible ? SW_SHOW : SW_HIDE);
        }
    };
    apply(_vertical.get(), _viewShown && _verticalNeeded);
    apply(_horizontal.get(), _viewShown && _horizontalNeeded);
    // The corner fills the gap between two bars, so it needs both of them.
    apply(_corner.get(), _viewShown && _verticalNeeded && _horizontalNeeded);
}

void ViewScrollBars::destroy() {
    for (CWnd* companion : std::initializer_list<CWnd*>{_vertical.get(), _horizontal.get(), _corner.get()}) {
        if (companion) {
            // The windows are destroyed while their objects still exist; the pointers are released
            // afterwards. A second call, such as the destructor's after an explicit one, finds
            // them null and does nothing.
            companion->destroyWindow();
        }
    }
    _vertical.reset();
    _horizontal.reset();
    _corner.reset();
    // With no view, a later followOverflow returns at once.
    _view = nullptr;
    _area.reset();
}
