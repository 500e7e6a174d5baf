#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/Wnd.h"

namespace platform::ui {

// Scroll bar directions, requests of WM_HSCROLL / WM_VSCROLL (low word of wParam) and the parts of a
// scroll state, with their Windows values.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

constexpr uint16_t SB_LINEUP = 0;
constexpr uint16_t SB_LINELEFT = 0;
constexpr uint16_t SB_LINEDOWN = 1;
constexpr uint16_t SB_LINERIGHT = 1;
constexpr uint16_t SB_PAGEUP = 2;
constexpr uint16_t SB_PAGELEFT = 2;
constexpr uint16_t SB_PAGEDOWN = 3;
constexpr uint16_t SB_PAGERIGHT = 3;
constexpr uint16_t SB_THUMBPOSITION = 4;
constexpr uint16_t SB_THUMBTRACK = 5;
constexpr uint16_t SB_TOP = 6;
constexpr uint16_t SB_LEFT = 6;
constexpr uint16_t SB_BOTTOM = 7;
constexpr uint16_t SB_RIGHT = 7;
constexpr uint16_t SB_ENDSCROLL = 8;

constexpr uint32_t SIF_RANGE = 0x01;
constexpr uint32_t SIF_PAGE = 0x02;
constexpr uint32_t SIF_POS = 0x04;
constexpr uint32_t SIF_TRACKPOS = 0x10;
constexpr uint32_t SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// The scroll state of a window in one direction: positions nMin to nMax, nPage of them visible at once,
// the first visible one at nPos. The window can scroll up to nMax + 1 - nPage.
struct SCROLLINFO {
    uint32_t fMask = SIF_ALL;
    int32_t nMin = 0;
    int32_t nMax = 0;
    uint32_t nPage = 0;
    int32_t nPos = 0;
    int32_t nTrackPos = 0;
};

// A scrolling view (list, tree, any scroll area) answers its own state (rows vertically in lists and
// trees, pixels horizontally); any other window what setScrollInfo gave it (all zero at first). False
// when the window has none.
bool getScrollInfo(const CWnd& window, int bar, SCROLLINFO& info);
// Sets the parts named by fMask; the page is kept within the range and the position within what the
// range and page allow, as the system does. Answers the position.
int32_t setScrollInfo(CWnd& window, int bar, const SCROLLINFO& info);
int32_t getScrollPos(const CWnd& window, int bar);
int32_t setScrollPos(CWnd& window, int bar, int32_t position);

// The system's handling of WM_HSCROLL / WM_VSCROLL by a scrolling view: a line or a page towards an end,
// the thumb's position (high word of wParam) or an end. False for a window that is no scrolling view.
bool scrollView(CWnd& view, uint32_t message, WPARAM wParam);
// LVM_SCROLL: scrolls a view by pixels (vertically in whole rows where the view scrolls by rows).
bool scrollViewBy(CWnd& view, int32_t dx, int32_t dy);
// Calls the function after each change of the view's scroll state in the direction (position, range or
// page), while the view lives.
void onScrollChanged(CWnd& view, int bar, std::function<void()> changed);
// Hides the system scroll bars of a scrolling view for good; the view still scrolls.
void hideSystemScrollBars(CWnd& view);

// The thickness of the system's vertical and horizontal scroll bars (SM_CXVSCROLL, SM_CYHSCROLL).
int32_t systemScrollBarWidth();
int32_t systemScrollBarHeight();

} // namespace platform::ui
