/*
 * Wraps the report list with theme colours, an optional drawn header, grid lines and separate
 * scroll bars. create installs callbacks that the list uses later for item colours, painting over
 * the rows, selection changes and inserted rows; they capture this object, so the window must not
 * outlive it. windowProc turns scroll messages into view movement and hands size, move and show
 * messages to the bars. Row height is worked out in one place, rowHeight, and serves layout, thumb
 * scrolling and the grid of an empty list.
 */
#include "uikit/ListBox.h"

#include "platform/ui/ItemViewDraw.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/WindowFont.h"

using namespace platform::ui;
using platform::gfx::colorRefFromArgb;

ListBox::~ListBox() {
    // Done here, while the members and this class's windowProc still exist for WM_DESTROY and the
    // callbacks.
    destroyWindow();
}

void ListBox::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                     bool reserved, const LnfAttributes& attributes, const LnfAttributes* header,
                     const LnfAttributes* verticalBar, const LnfAttributes* horizontalBar) {
    _attributes = attributes;
    _reserved = reserved;
    const uint32_t style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                           (header ? 0 : LVS_NOCOLUMNHEADER);
    if (!CListCtrl::create(style, CRect(CPoint(x, y), CSize(width, height)), parent, id)) {
        // Without a window there is neither header nor bar, so getHeader returns null.
        return;
    }
    hideSystemScrollBars(*this);
    removeViewFrame(*this);
    if (const Font* font = _attributes.getFont(6)) {
        _font = *font;
        setWindowFont(*this, *_font, false);
    }
    setExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    setViewColors(*this, colorRefFromArgb(_attributes.getColor(0)),
                  colorRefFromArgb(_attributes.getColor(1)));
    // Colours are read when an item is drawn, so enabling or disabling needs no new setup. The
    // selected case comes first: a selected row keeps its colours while the list is disabled, and
    // other rows turn grey.
    setItemColors(*this, [this](const ItemDrawState& item) {
        if (item.selected) {
            return ItemColors{colorRefFromArgb(_attributes.getColor(3)),
                              colorRefFromArgb(_attributes.getColor(2))};
        }
        const platform::gfx::COLORREF text =
            isWindowEnabled() ? colorRefFromArgb(_attributes.getColor(1)) : platform::gfx::rgb(128, 128, 128);
        return ItemColors{text, colorRefFromArgb(_attributes.getColor(0))};
    });
    setAfterPaint(*this, [this](CDC& dc) { paintOver(dc); });
    if (header) {
        _header = std::make_unique<ListBoxHeader>(*this);
        _header->setAttributes(*header);
    }
    _bars.create(*this, parent, width, height, verticalBar, horizontalBar);
    onListSelection(*this, [this](int) { notifyParent(kChangeCode); });
    // The height is applied again after rows are inserted, as well as once now for the empty list.
    onListRowsInserted(*this, [this] { applyRowHeight(); });
    applyRowHeight();
    // Goes through the bars, which must exist by now, so that the list gives up the room they
    // take.
    moveWindow(CRect(CPoint(x, y), CSize(width, height)), false);
}

void ListBox::measureItem(MEASUREITEMSTRUCT* measure) {
    if (measure) {
        measure->itemHeight = static_cast<uint32_t>(rowHeight());
    }
}

void ListBox::applyRowHeight() {
    MEASUREITEMSTRUCT measure;
    measure.CtlID = getDlgCtrlID();
    // Goes through the virtual measureItem, so a derived class can set another height.
    measureItem(&measure);
    setListRowHeight(*this, static_cast<int32_t>(measure.itemHeight));
}

int32_t ListBox::rowHeight() const {
    if (const platform::gfx::ImageList* images = getImageList(LVSIL_SMALL)) {
        // The extra pixel is the one the grid line takes: images 16 high give rows of 17, with
        // lines at 16 and 33 below the top.
        return images->getImageSize().cy + 1;
    }
    return getWindowTextHeight(*this) + 1;
}

int32_t ListBox::getSelectedIndex() const {
    int32_t last = -1;
    for (int32_t row = getNextItem(-1, LVNI_SELECTED); row >= 0; row = getNextItem(row, LVNI_SELECTED)) {
        last = row;
    }
    return last;
}

void ListBox::moveWindow(const CRect& rect, bool repaint) {
    _bars.placeView(*this, rect, repaint);
}

void ListBox::paintOver(CDC& dc) {
    const CRect client = getClientRect();
    const int32_t top = _header ? getHeaderRect(*this).bottom : client.top;
    const platform::gfx::COLORREF grid = colorRefFromArgb(_attributes.getColor(4));
    const int32_t columns = _header ? getHeaderItemCount(*this) : 1;
    // Column edges move with the horizontal scroll: widths 100 and 80 at scroll position 30 put
    // lines at 70 and 150. Without a header only the first column gets a line.
    int32_t x = -getScrollPos(*this, SB_HORZ);
    for (int32_t column = 0; column < columns; ++column) {
        x += getColumnWidth(column);
        if (x >= client.right) {
            break;
        }
        dc.drawLine(CPoint(x, top), CPoint(x, top + client.height()), grid);
    }
    // With rows present, their real height sets the grid spacing; an empty list falls back on
    // rowHeight.
    const CRect first = getItemCount() > 0 ? getItemRect(0) : CRect();
    if (!first.isEmpty()) {
        const int32_t row = first.height();
        const int32_t perPage = getCountPerPage(*this);
        for (int32_t i = 1; i <= perPage; ++i) {
            const int32_t y = i * row + top - 1;
            dc.drawLine(CPoint(0, y), CPoint(client.right, y), grid);
        }
    } else {
        // At least 1, or the loop below would never advance.
        const int32_t row = std::max(rowHeight(), 1);
        for (int32_t y = top; y + row <= top + client.height(); y += row) {
            dc.drawLine(CPoint(0, y + row - 1), CPoint(client.right, y + row - 1), grid);
        }
    }
    // The outline covers one pixel more than the width and height passed, hence the minus 1.
    drawOutline(dc, 0, 0, _bars.total().cx - 1, _bars.total().cy - 1, _attributes.getColor(5));
}

LRESULT ListBox::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        ViewScrollBars::scrollHeld(*this, [&] {
            if (loWord(wParam) == SB_THUMBTRACK) {
                const int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
                // The message carries the thumb's target position, so the view moves by the
                // difference from the current one. Vertical positions count rows: from 3 to 7 with
                // rows of 17 scrolls 68 pixels. Horizontal positions are already pixels.
                const int32_t distance = hiWord(wParam) - getScrollPos(*this, bar);
                if (bar == SB_VERT) {
                    scrollViewBy(*this, 0, distance * rowHeight());
                } else {
                    scrollViewBy(*this, distance, 0);
                }
            } else {
                scrollView(*this, message, wParam);
            }
        });
        return 0;
    case WM_SIZE:
    case WM_MOVE:
    case WM_SHOWWINDOW:
        _bars.follow(*this, message, wParam, lParam);
        return 0;
    case WM_DESTROY:
        // The header object goes with the list object: the header's widget may paint until it is gone.
        _bars.destroy();
        _font.reset();
        return defWindowProc(message, wParam, lParam);
    default:
        return CListCtrl::windowProc(message, wParam, lParam);
    }
}
