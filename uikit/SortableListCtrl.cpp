/*
 * Sorts a report list by moving the contents of its rows between fixed item positions. A header
 * click reaches columnClicked, which picks the direction and calls sortByColumn; that records the
 * column and direction, redraws the header arrow and has sortRows do the work. sortRows copies the
 * rows out, orders indexes into the copies and writes back the rows whose place changed. The
 * remembered column and direction decide what the next click does.
 */
#include "uikit/SortableListCtrl.h"

#include <algorithm>
#include <cwctype>
#include <numeric>
#include <string>
#include <vector>

#include "platform/ui/ListViewSupport.h"
#include "platform/ui/ScrollInfo.h"

using namespace platform::ui;

namespace {
// The state bits a row carries with it when it moves (selection, focus, cut, highlight, overlay and state
// images); the list keeps selection, focus and check boxes.
constexpr uint32_t kRowStateMask = 0xFF0F;
constexpr int32_t kListBorder = 1;

// Compares lowercased characters by code, so digits go by character and "10" comes before "9".
// When one text is the start of the other, the shorter comes first: "ab" against "ABC" gives -1.
int compareNoCase(const std::wstring& a, const std::wstring& b) {
    const size_t length = std::min(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        const auto ca = static_cast<wint_t>(std::towlower(static_cast<wint_t>(a[i])));
        const auto cb = static_cast<wint_t>(std::towlower(static_cast<wint_t>(b[i])));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

struct Row {
    std::vector<std::wstring> texts;
    int image = -1;
    uint32_t state = 0;
    uintptr_t data = 0;
};
} // namespace

void SortableListCtrl::fitLastColumn(int32_t barRows) {
    const int32_t last = getColumnCount() - 1;
    if (last < 0) {
        return;
    }
    // With a client width of 300, other columns of 100 and 80 and no scroll bar, the last column
    // gets 300 - 2 - 180 = 118.
    int32_t width = getClientRect().width() - 2 * kListBorder;
    for (int32_t column = 0; column < last; ++column) {
        width -= getColumnWidth(column);
    }
    if (getItemCount() >= barRows) {
        width -= systemScrollBarWidth();
    }
    // The others may already be wider than the list; the width then stops at 0 instead of going
    // negative.
    setColumnWidth(last, std::max(width, 0));
}

void SortableListCtrl::sortByColumn(int32_t column, bool ascending) {
    _sortColumn = column;
    _ascending = ascending;
    // Arrows are cleared on all header items first, so that the previous sort column does not keep
    // its own.
    for (int32_t item = 0; item < getHeaderItemCount(*this); ++item) {
        setHeaderSortArrow(*this, item, 0);
    }
    setHeaderSortArrow(*this, column, ascending ? HDF_SORTUP : HDF_SORTDOWN);
    sortRows(column, ascending, 0, -1);
}

void SortableListCtrl::sortRows(int32_t column, bool ascending, int32_t low, int32_t high) {
    if (high == -1) {
        high = getItemCount() - 1;
    }
    low = std::max(low, 0);
    high = std::min(high, getItemCount() - 1);
    // Also ends the call for an empty list, where high has become -1.
    if (low >= high) {
        return;
    }
    const int32_t columns = std::max(getColumnCount(), 1);
    // The rows are copied in full before the first write, because writing one item overwrites a
    // row that may still be needed further down.
    std::vector<Row> rows;
    for (int32_t item = low; item <= high; ++item) {
        Row row;
        for (int32_t sub = 0; sub < columns; ++sub) {
            row.texts.push_back(getItemText(item, sub));
        }
        row.image = getItemImage(item);
        row.state = getItemState(item, kRowStateMask);
        row.data = getItemData(item);
        rows.push_back(std::move(row));
    }
    // A column outside the list is pulled to the nearest one: 7 in a list of three columns sorts
    // by column 2. At least one text is read per row, so the index is valid.
    const size_t key = static_cast<size_t>(std::clamp(column, 0, columns - 1));
    // order[place] is the old index of the row that belongs at place. Texts "b", "A", "c" sorted
    // ascending give 1, 0, 2, and the third row is not rewritten.
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Rows of equal text keep their order, in both directions.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int compared = compareNoCase(rows[a].texts[key], rows[b].texts[key]);
        return ascending ? compared < 0 : compared > 0;
    });
    const bool checkBoxes = (getExtendedStyle() & LVS_EX_CHECKBOXES) != 0;
    int32_t focused = -1;
    for (size_t place = 0; place < order.size(); ++place) {
        const Row& row = rows[order[place]];
        const int32_t item = low + static_cast<int32_t>(place);
        // Noted before the skip below, so that a focused row that stays where it is counts too.
        if (row.state & LVIS_FOCUSED) {
            focused = item;
        }
        if (order[place] == place) {
            continue;
        }
        for (int32_t sub = 0; sub < columns; ++sub) {
            setItemText(item, sub, row.texts[static_cast<size_t>(sub)]);
        }
        setItemImage(item, row.image);
        setItemData(item, row.data);
        if ((row.state ^ rows[place].state) & LVIS_SELECTED) {
            setItemState(item, row.state, LVIS_SELECTED);
        }
        if (checkBoxes) {
            setItemState(item, row.state, LVIS_STATEIMAGEMASK);
        }
    }
    // The focus moves with its row.
    if (focused >= 0) {
        setItemState(focused, LVIS_FOCUSED, LVIS_FOCUSED);
    }
}

void SortableListCtrl::columnClicked(int32_t column) {
    // A new column starts ascending, and so does the first click, as the column starts at -1.
    // Further clicks on it alternate: descending, ascending and so on.
    const bool ascending = column != _sortColumn || !_ascending;
    sortByColumn(column, ascending);
}

LRESULT SortableListCtrl::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        defWindowProc(message, wParam, lParam);
        onColumnClick(*this, [this](int32_t column) { columnClicked(column); });
        return 0;
    case WM_VSCROLL:
        scrollView(*this, message, wParam);
        invalidate(true);
        updateWindow();
        return 0;
    default:
        return CListCtrl::windowProc(message, wParam, lParam);
    }
}
