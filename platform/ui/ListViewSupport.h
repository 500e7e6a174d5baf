#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gfx/DC.h"
#include "platform/ui/ListCtrl.h"

namespace platform::ui {

// WM_MEASUREITEM's record, as an owner-drawn list view with fixed rows asks for its row height.
constexpr uint32_t ODT_LISTVIEW = 102;
struct MEASUREITEMSTRUCT {
    uint32_t CtlType = ODT_LISTVIEW;
    uint32_t CtlID = 0;
    uint32_t itemID = 0;
    uint32_t itemWidth = 0;
    uint32_t itemHeight = 0;
    uintptr_t itemData = 0;
};

// Sort arrows of header items (HDF_SORTUP, HDF_SORTDOWN), with their Windows values.
constexpr uint32_t HDF_SORTDOWN = 0x0200;
constexpr uint32_t HDF_SORTUP = 0x0400;

// Calls back once for every row whose selection changed (an LVN_ITEMCHANGED whose old or new state holds
// LVIS_SELECTED), with the row.
void onListSelection(CListCtrl& list, std::function<void(int row)> changed);
// Calls back after rows were inserted.
void onListRowsInserted(CListCtrl& list, std::function<void()> inserted);
// The height of every row of a report list (what WM_MEASUREITEM answers for an owner-drawn list).
void setListRowHeight(CListCtrl& list, int32_t height);
// LVM_GETCOUNTPERPAGE: the rows that fit wholly in the list's items area.
int32_t getCountPerPage(const CListCtrl& list);

// The column header of a report list. Rectangles of the header's items are in the header's client
// coordinates; the header's own rectangle is in the list's client coordinates (empty without a header).
bool hasHeader(const CListCtrl& list);
CRect getHeaderRect(const CListCtrl& list);
int32_t getHeaderItemCount(const CListCtrl& list);
CRect getHeaderItemRect(const CListCtrl& list, int32_t item);
std::wstring getHeaderItemText(const CListCtrl& list, int32_t item);
// HDM_LAYOUT's answer: the header's height.
void setHeaderHeight(CListCtrl& list, int32_t height);
// The header draws nothing of its own; the function paints it, in the header's client coordinates.
void setHeaderPaint(CListCtrl& list, std::function<void(gfx::CDC&)> paint);
void redrawHeader(CListCtrl& list);
// The header item's sort arrow: HDF_SORTUP, HDF_SORTDOWN or 0.
void setHeaderSortArrow(CListCtrl& list, int32_t item, uint32_t arrow);
uint32_t getHeaderSortArrow(const CListCtrl& list, int32_t item);
// Calls back for a click on a header item (LVN_COLUMNCLICK), with the column.
void onColumnClick(CListCtrl& list, std::function<void(int32_t column)> clicked);

} // namespace platform::ui
