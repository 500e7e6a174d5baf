#pragma once

#include <cstdint>
#include <functional>

#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Wnd.h"

namespace platform::ui {

// An item as the custom draw of the system's tree and list views tells it (NM_CUSTOMDRAW at an item's
// pre-paint stage): its row (within its parent), column, depth (0 for a top-level item) and state.
struct ItemDrawState {
    int32_t row = 0;
    int32_t column = 0;
    int32_t level = 0;
    bool selected = false;
    bool focused = false;
};

// The colours the custom draw gives an item: its text on its background. A selected item drawn in given
// colours shows no selection look of its own.
struct ItemColors {
    gfx::COLORREF text = 0;
    gfx::COLORREF background = 0xFFFFFF;
};

// Custom draw of a list or tree view: every item is drawn in the colours the function answers for it.
void setItemColors(CWnd& view, std::function<ItemColors(const ItemDrawState&)> colors);
// TVM_SETBKCOLOR / LVM_SETBKCOLOR and TVM_SETTEXTCOLOR / LVM_SETTEXTCOLOR.
void setViewColors(CWnd& view, gfx::COLORREF background, gfx::COLORREF text);
// The colours of the view's tool tips (TTM_SETTIPBKCOLOR, TTM_SETTIPTEXTCOLOR).
void setViewToolTipColors(CWnd& view, gfx::COLORREF background, gfx::COLORREF text);
// Draws over the items area of a view after the view has painted it, in the view's client coordinates
// (what lies outside the items area, a list's header for one, is not drawn on).
void setAfterPaint(CWnd& view, std::function<void(gfx::CDC&)> paint);
// A view made without WS_BORDER has no frame.
void removeViewFrame(CWnd& view);
// The items area of a view in its client coordinates (below a list's header).
gfx::CRect getItemsArea(const CWnd& view);

} // namespace platform::ui
