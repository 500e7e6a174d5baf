/*
 * Runs a tree view together with separate scroll bars held in _bars. create sets up the look and
 * the callbacks, then builds the bars and places everything through moveWindow. Afterwards
 * windowProc passes size, move and show messages to the bars and handles scrolling itself. Input
 * messages set _userInput, which itemExpansionChanged checks before changing an item's image, and
 * a message the tree posts to itself clears it again.
 */
#include "uikit/TreeBox.h"

#include <cmath>

#include "platform/gfx/LogFont.h"
#include "platform/ui/ItemViewDraw.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/TreeViewSupport.h"
#include "platform/ui/WindowFont.h"

using namespace platform::ui;
using platform::gfx::colorRefFromArgb;

// The window is destroyed here, while this is still a TreeBox: in the base destructor, virtual
// calls would no longer reach this windowProc, and _bars and _font would be gone.
TreeBox::~TreeBox() {
    destroyWindow();
}

void TreeBox::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                     const LnfAttributes& attributes, const LnfAttributes* verticalBar,
                     const LnfAttributes* horizontalBar) {
    _attributes = attributes;
    // Created with an empty rectangle; the moveWindow at the end gives the tree its place, once
    // the bars exist to share the space.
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

    setViewColors(*this, colorRefFromArgb(_attributes.getColor(0)),
                  colorRefFromArgb(_attributes.getColor(1)));
    setViewToolTipColors(*this, colorRefFromArgb(_attributes.getColor(6)),
                         colorRefFromArgb(_attributes.getColor(7)));
    // Selection goes before level, so a selected item has the same colours at any depth. The
    // callbacks read _attributes at each call.
    setItemColors(*this, [this](const ItemDrawState& item) {
        if (item.selected) {
            return ItemColors{colorRefFromArgb(_attributes.getColor(4)),
                              colorRefFromArgb(_attributes.getColor(3))};
        }
        return ItemColors{colorRefFromArgb(_attributes.getColor(item.level == 0 ? 1 : 2)),
                          colorRefFromArgb(_attributes.getColor(0))};
    });
    setAfterPaint(*this, [this](CDC& dc) {
        // Coordinates count from 0, so a total of 200 by 100 puts the far corner at 199, 99.
        drawOutline(dc, 0, 0, _bars.total().cx - 1, _bars.total().cy - 1, _attributes.getColor(5));
    });

    _bars.create(*this, parent, width, height, verticalBar, horizontalBar);
    onTreeSelection(*this, [this] { notifyParent(kChangeCode); });
    onTreeExpansion(*this, [this](HTREEITEM item, uint32_t action) { itemExpansionChanged(item, action); });

    moveWindow(CRect(CPoint(x, y), CSize(width, height)), false);
}

void TreeBox::moveWindow(const CRect& rect, bool repaint) {
    _bars.placeView(*this, rect, repaint);
}

// The height is worked out from the base height, not the current one, so repeated calls do not add
// up. A base of -12 gives -15.6 at step 1, cut to -15; the sign is kept.
void TreeBox::setFontScale(int32_t step, bool redraw) {
    const Font from = _font ? *_font : getWindowFont(*this);
    const auto height = static_cast<int32_t>(std::trunc(_baseFontHeight + _baseFontHeight * step * 0.3));
    _font = platform::gfx::fontWithLogFontHeight(from, height);
    setWindowFont(*this, *_font, redraw);
}

// The flag covers the rest of the current message, since the posted kInputHandled is handled only
// after it. While the flag is set, no second message is posted.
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
        // Images 4 and 5 become 5 and 6 on opening, and 4 and 5 again on closing. This relies on
        // each closed image being directly followed by its open one.
        const int step = action == TVE_EXPAND ? 1 : -1;
        setItemImage(item, image + step, selectedImage + step);
    }
}

LRESULT TreeBox::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kInputHandled:
        _userInput = false;
        return 0;
    case WM_VSCROLL:
        ViewScrollBars::scrollHeld(*this, [&] {
            // While the thumb is dragged, the position comes with the message, in the 16-bit high
            // word of wParam; other requests go to scrollView.
            if (loWord(wParam) == SB_THUMBTRACK) {
                setScrollPos(*this, SB_VERT, hiWord(wParam));
            } else {
                scrollView(*this, message, wParam);
            }
        });
        return 0;
    case WM_HSCROLL:
        ViewScrollBars::scrollHeld(*this, [&] { scrollView(*this, message, wParam); });
        return 0;
    case WM_MOUSEWHEEL:
        // An empty tree has nothing to scroll, so the wheel message ends here.
        if (!getRootItem()) {
            return 1;
        }
        return defWindowProc(message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDBLCLK:
        // Set before the default handling, because that is where a key or double click opens or
        // closes an item and the expansion callback must find the flag.
        markUserInput();
        return defWindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN: {
        uint32_t flags = 0;
        const HTREEITEM item = treeHitTest(*this, CPoint(pointX(lParam), pointY(lParam)), flags);
        // Only a click exactly on the icon of an item with children toggles it; a click elsewhere
        // on an item selects it. The flag is set just before the toggle, so that the image
        // follows.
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
    case WM_MOVE:
    case WM_SHOWWINDOW:
        _bars.follow(*this, message, wParam, lParam);
        return 0;
    case WM_DESTROY:
        // The bars are taken down before the tree's own default handling of its destruction.
        _bars.destroy();
        _font.reset();
        return defWindowProc(message, wParam, lParam);
    default:
        return CTreeCtrl::windowProc(message, wParam, lParam);
    }
}
