#pragma once

#include <cstdint>

#include "basekit/thread/Mutex.h"
#include "platform/ui/ListCtrl.h"
#include "uikit/PaintableWnd.h"

// A plain report list that sorts its rows by the text of a clicked column, without regard to case and
// keeping rows of equal text in their order: a click on another column sorts it ascending, a second click
// on the sort column reverses the order. The header shows the order as an up or down arrow.
class SortableListCtrl : public platform::ui::CListCtrl {
public:
    virtual void sortByColumn(int32_t column, bool ascending);
    // Sorts the rows low to high (high -1: the last row) by the column's text.
    void sortRows(int32_t column, bool ascending, int32_t low = 0, int32_t high = -1);

    int32_t getSortColumn() const { return _sortColumn; }
    bool isAscending() const { return _ascending; }
    // The last column takes the header's width left by the others inside the list's border, less the scroll
    // bar's once the list holds barRows rows or more.
    void fitLastColumn(int32_t barRows);
    // A lock for the owner's use while it fills the list; the list itself never takes it.
    Mutex& getLock() { return _lock; }

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void columnClicked(int32_t column);

    Mutex _lock;
    int32_t _sortColumn = -1;
    bool _ascending = false;
};
