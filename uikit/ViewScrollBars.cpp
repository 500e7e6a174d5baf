#include "uikit/ViewScrollBars.h"

#include <QWidget>

#include "platform/ui/Messages.h"
#include "platform/ui/ScrollInfo.h"

using namespace platform::ui;

void ViewScrollBars::create(CWnd& view, CWnd* parent, int32_t width, int32_t height,
                            const LnfAttributes* vertical, const LnfAttributes* horizontal) {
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
        if (_vertical) {
            _vertical->updateThumb(true);
        }
    });
    onScrollChanged(view, SB_HORZ, [this] {
        if (_horizontal) {
            _horizontal->updateThumb(true);
        }
    });
}

CRect ViewScrollBars::viewRect(const CRect& rect) const {
    return CRect(rect.topLeft(), CSize(rect.width() - verticalWidth(), rect.height() - horizontalHeight()));
}

void ViewScrollBars::placeView(CWnd& view, const CRect& rect, bool repaint) {
    const CRect own = viewRect(rect);
    view.CWnd::moveWindow(own, repaint);
    placeBeside(view, own.width(), own.height());
}

bool ViewScrollBars::follow(CWnd& view, uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        view.defWindowProc(message, wParam, lParam);
        placeBeside(view, pointX(lParam), pointY(lParam));
        return true;
    case WM_MOVE: {
        view.defWindowProc(message, wParam, lParam);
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
    view.setRedraw(true);
    view.redrawWindow();
}

CSize ViewScrollBars::placeBeside(const CWnd& view, int32_t clientWidth, int32_t clientHeight) {
    const int32_t vw = verticalWidth();
    const int32_t hh = horizontalHeight();
    _total = CSize(clientWidth + vw, clientHeight + hh);
    CWnd* parent = view.getParent();
    if (!parent || !view.getSafeHwnd()) {
        return _total;
    }
    const CRect place = parent->childRect(view);
    if (_vertical) {
        _vertical->moveWindow(CRect(CPoint(place.left + clientWidth, place.top),
                                    CSize(vw, clientHeight + (_horizontal ? 1 : 0))),
                              false);
    }
    if (_horizontal) {
        _horizontal->moveWindow(
            CRect(CPoint(place.left, place.top + clientHeight), CSize(clientWidth + (_vertical ? 1 : 0), hh)),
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
    for (CWnd* companion : std::initializer_list<CWnd*>{_vertical.get(), _horizontal.get(), _corner.get()}) {
        if (companion) {
            companion->showWindow(visible ? SW_SHOW : SW_HIDE);
        }
    }
}

void ViewScrollBars::destroy() {
    for (CWnd* companion : std::initializer_list<CWnd*>{_vertical.get(), _horizontal.get(), _corner.get()}) {
        if (companion) {
            companion->destroyWindow();
        }
    }
    _vertical.reset();
    _horizontal.reset();
    _corner.reset();
}
