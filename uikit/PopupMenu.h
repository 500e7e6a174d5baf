#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/MeasureString.h"
#include "platform/ui/ModalLoop.h"
#include "uikit/PaintableWnd.h"

// One entry of a popup menu, its rectangle in the menu's client coordinates set by the layout.
struct PopupMenuItem {
    static constexpr int32_t kSeparator = 1;
    static constexpr int32_t kNotChoosable = 2;
    static constexpr int32_t kEmphasis = 4;
    static constexpr int32_t kDisabled = 8;

    int32_t id = 0;
    int32_t flags = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::wstring text;

    CRect rect() const { return CRect(CPoint(x, y), CSize(width, height)); }
};

// The context and choice menu drawn from theme colours and fonts. trackPopup shows it, runs its own
// message loop while it is shown and answers the position of the chosen item, or -1. More than ten items
// may scroll, ten at a time, with bands that scroll while the mouse rests on them. A press on a disabled
// item keeps the menu open; one on an item that cannot be chosen (the one in force) closes it without a
// choice, as Escape does. Colours 0 to 2 item face (normal, highlighted, disabled), 3 to 5 item border,
// 6 to 8 item text and the bands (idle or at the end, active); fonts 9 item, 10 emphasis and the bands'
// glyphs.
class PopupMenu : public CWnd {
public:
    static constexpr int32_t kVisibleItems = 10;
    static constexpr int32_t kBandHeight = 20;
    static constexpr uint32_t kScrollTimer = 1000;
    static constexpr uint32_t kScrollPeriod = 100;

    explicit PopupMenu(const LnfAttributes& attributes);
    ~PopupMenu() override;

    // A null text is an empty caption. Always true.
    bool appendItem(const wchar_t* text, int32_t id);
    void removeAllItems();
    // By position, or the first item of the id; null when there is none.
    PopupMenuItem* findItem(int32_t key, bool byPosition);
    // x, y on the screen; alignment: low four bits horizontal, next four vertical (2 right or bottom edge at
    // the point, 3 centre, anything else left or top edge).
    int32_t trackPopup(int32_t x, int32_t y, int32_t alignment, bool allowScroll);
    int32_t itemAt(int32_t x, int32_t y) const;
    void layoutFrom();
    // The smallest rectangle covering both; true when it is not empty.
    static bool unionRect(const CRect& a, const CRect& b, CRect& out);

    void setMinimumWidth(int32_t width) { _minimumWidth = width; }
    void setMaximumWidth(int32_t width) { _maximumWidth = width; }
    int32_t getItemCount() const { return static_cast<int32_t>(_items.size()); }
    int32_t getHighlighted() const { return _highlighted; }
    int32_t getFirstVisible() const { return _firstVisible; }
    bool isScrolling() const { return _scrolling; }
    CRect getUpBand() const { return _upBand; }
    CRect getDownBand() const { return _downBand; }

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    // The item's measured size with its font.
    platform::gfx::SizeF measure(const PopupMenuItem& item) const;
    const Font& paintFont(int32_t key) const;
    void paint(CDC& dc);
    void paintBand(CDC& dc, const CRect& band, ARGB color, const wchar_t* glyph);
    void close();
    void onMouseMove(CPoint point);
    void onPress(CPoint point);
    void scrollDown();
    void scrollUp();
    CRect itemRect(int32_t index) const;

    LnfAttributes _attributes;
    Font _ownFont;
    int32_t _minimumWidth = 0;
    int32_t _maximumWidth = INT_MAX;
    std::vector<PopupMenuItem> _items;
    int32_t _highlighted = -1;
    int32_t _firstVisible = 0;
    bool _scrolling = false;
    CRect _downBand;
    CRect _upBand;
    bool _downActive = false;
    bool _upActive = false;
    platform::ui::ModalLoop _loop;
    bool _closing = false;
};
