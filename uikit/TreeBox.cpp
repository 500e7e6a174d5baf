#include "uikit/TreeBox.h"

#include <cmath>

#include "platform/gfx/LogFont.h"
#include "platform/ui/ItemViewDraw.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/TreeViewSupport.h"
#include "platform/ui/WindowFont.h"

using namespace platform::ui;
using platform::gfx::colorRefFromArgb;

TreeBox::~TreeBox() { destroyWindow(); }

void TreeBox::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                     const LnfAttributes& attributes, const LnfAttributes* verticalBar,
                     const LnfAttributes* horizontalBar) {
    _attributes = attributes;
    if (!CTreeCtrl::create(WS_CHILD | WS_VISIBLE | TVS_SHOWSELALWAYS | TVS_HASLINES, CRect(), parent, id)) {
        return;
    }
    hideSystemScrollBars(*this);
    removeViewFrame(*this);

    if (const Font* font = _attributes.getFont(8)) {
        _baseFontHeight = platform::gfx::logFontHeight(*font);
        _font = *font;
        setWindowFont(*this, *_font, false);
    } else {
        _baseFontHeight = platform::gfx::logFontHeight(getWindowFont(*this));
    }

    setViewColors(*this, colorRefFromArgb(_attributes.getColor(0)), colorRefFromArgb(_attributes.getColor(1)));
    setViewToolTipColors(*this, colorRefFromArgb(_attributes.getColor(6)), colorRefFromArgb(_attributes.getColor(7)));
    setItemColors(*this, [this](const ItemDrawState& item) {
        if (item.selected) {
            return ItemColors{colorRefFromArgb(_attributes.getColor(4)), colorRefFromArgb(_attributes.getColor(3))};
        }
        return ItemColors{colorRefFromArgb(_attributes.getColor(item.level == 0 ? 1 : 2)),
                          colorRefFromArgb(_attributes.getColor(0))};
    });
    setAfterPaint(*this, [this](CDC& dc) {
        drawOutline(dc, 0, 0, _totalWidth - 1, _totalHeight - 1, _attributes.getColor(5));
    });

    if (verticalBar) {
        _verticalBar = std::make_unique<VerticalScrollBar>();
        _verticalBar->createBar(0, 0, height, parent, kVerticalBarId, *verticalBar);
        _verticalBar->setOwner(this);
        _companions.push_back(_verticalBar.get());
    }
    if (horizontalBar) {
        _horizontalBar = std::make_unique<HorizontalScrollBar>();
        _horizontalBar->createBar(0, 0, width, parent, kHorizontalBarId, *horizontalBar);
        _horizontalBar->setOwner(this);
        _companions.push_back(_horizontalBar.get());
    }
    if (verticalBar && horizontalBar) {
        LnfAttributes corner;
        if (const Bitmap* image = verticalBar->getImage(13)) {
            corner.stateImages[0] = image;
        }
        _corner = std::make_unique<ImageBox>();
        _corner->create(0, 0, 0, 0, parent, kCornerId, corner);
        _companions.push_back(_corner.get());
    }

    // The bars follow every change of the tree's scroll state: scrolling by the bars, the wheel and the
    // keys, items inserted, deleted, opened and closed.
    onScrollChanged(*this, SB_VERT, [this] {
        if (_verticalBar) {
            _verticalBar->updateThumb(true);
        }
    });
    onScrollChanged(*this, SB_HORZ, [this] {
        if (_horizontalBar) {
            _horizontalBar->updateThumb(true);
        }
    });
    onTreeSelection(*this, [this] { notifyParent(kChangeCode); });
    onTreeExpansion(*this, [this](HTREEITEM item, uint32_t action) { itemExpansionChanged(item, action); });

    moveWindow(CRect(CPoint(x, y), CSize(width, height)), false);
}

void TreeBox::moveWindow(const CRect& rect, bool repaint) {
    const int32_t vw = _verticalBar ? _verticalBar->getClientRect().width() : 0;
    const int32_t hh = _horizontalBar ? _horizontalBar->getClientRect().height() : 0;
    const CRect tree(rect.topLeft(), CSize(rect.width() - vw, rect.height() - hh));
    CWnd::moveWindow(tree, repaint);
    layoutCompanions(tree.width(), tree.height());
}

void TreeBox::layoutCompanions(int32_t clientWidth, int32_t clientHeight) {
    CWnd* parent = getParent();
    if (!parent || !getSafeHwnd()) {
        return;
    }
    const CRect place = parent->childRect(*this);
    const int32_t vw = _verticalBar ? _verticalBar->getClientRect().width() : 0;
    const int32_t hh = _horizontalBar ? _horizontalBar->getClientRect().height() : 0;
    _totalWidth = clientWidth + vw;
    _totalHeight = clientHeight + hh;
    if (_verticalBar) {
        _verticalBar->moveWindow(CRect(CPoint(place.left + clientWidth, place.top),
                                       CSize(vw, clientHeight + (_horizontalBar ? 1 : 0))),
                                 false);
    }
    if (_horizontalBar) {
        _horizontalBar->moveWindow(CRect(CPoint(place.left, place.top + clientHeight),
                                         CSize(clientWidth + (_verticalBar ? 1 : 0), hh)),
                                   false);
    }
    if (_corner) {
        _corner->moveWindow(CRect(CPoint(place.left + clientWidth, place.top + clientHeight),
                                  _corner->getClientRect().size()),
                            false);
    }
}

void TreeBox::setFontScale(int32_t step, bool redraw) {
    const Font from = _font ? *_font : getWindowFont(*this);
    const auto height = static_cast<int32_t>(std::trunc(_baseFontHeight + _baseFontHeight * step * 0.3));
    _font = platform::gfx::fontWithLogFontHeight(from, height);
    setWindowFont(*this, *_font, redraw);
}

void TreeBox::markUserInput() {
    if (!_userInput) {
        _userInput = true;
        postMessage(handle(), kInputHandled, 0, 0);
    }
}

void TreeBox::itemExpansionChanged(HTREEITEM item, uint32_t action) {
    // Only what the user opens or closes changes its image; the tree's owner sets images of its own.
    if (!_userInput || !item) {
        return;
    }
    int image = 0;
    int selectedImage = 0;
    if (getItemImage(item, image, selectedImage)) {
        const int step = action == TVE_EXPAND ? 1 : -1;
        setItemImage(item, image + step, selectedImage + step);
    }
}

void TreeBox::destroyCompanions() {
    _companions.clear();
    for (CWnd* companion : std::initializer_list<CWnd*>{_verticalBar.get(), _horizontalBar.get(), _corner.get()}) {
        if (companion) {
            companion->destroyWindow();
        }
    }
    _verticalBar.reset();
    _horizontalBar.reset();
    _corner.reset();
}

LRESULT TreeBox::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kInputHandled:
        _userInput = false;
        return 0;
    case WM_VSCROLL:
        setRedraw(false);
        if (loWord(wParam) == SB_THUMBTRACK) {
            setScrollPos(*this, SB_VERT, hiWord(wParam));
        } else {
            scrollView(*this, message, wParam);
        }
        setRedraw(true);
        redrawWindow();
        return 0;
    case WM_HSCROLL:
        setRedraw(false);
        scrollView(*this, message, wParam);
        setRedraw(true);
        redrawWindow();
        return 0;
    case WM_MOUSEWHEEL:
        if (!getRootItem()) {
            return 1;
        }
        return defWindowProc(message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDBLCLK:
        markUserInput();
        return defWindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN: {
        uint32_t flags = 0;
        const HTREEITEM item = treeHitTest(*this, CPoint(pointX(lParam), pointY(lParam)), flags);
        if (item && itemHasChildren(item) && flags == TVHT_ONITEMICON) {
            const LRESULT result = defWindowProc(message, wParam, lParam);
            markUserInput();
            toggleTreeItem(*this, item);
            return result;
        }
        if (item) {
            selectItem(item);
        }
        return defWindowProc(message, wParam, lParam);
    }
    case WM_SIZE:
        defWindowProc(message, wParam, lParam);
        layoutCompanions(pointX(lParam), pointY(lParam));
        return 0;
    case WM_SHOWWINDOW:
        defWindowProc(message, wParam, lParam);
        for (CWnd* companion : _companions) {
            companion->showWindow(wParam ? SW_SHOW : SW_HIDE);
        }
        return 0;
    case WM_DESTROY:
        destroyCompanions();
        _font.reset();
        return defWindowProc(message, wParam, lParam);
    default:
        return CTreeCtrl::windowProc(message, wParam, lParam);
    }
}
