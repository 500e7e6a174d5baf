#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/ImageList.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Wnd.h"

class QWidget;

namespace platform::ui {

// Column formats, image-list kinds and item search flags of list views.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;
constexpr uint32_t LVNI_ALL = 0;
constexpr uint32_t LVNI_FOCUSED = 1;
constexpr uint32_t LVNI_SELECTED = 2;

// The system list view: a report of rows and columns (LVS_REPORT) or a list of icons (LVS_ICON and the
// other kinds). The parent is told with WM_NOTIFY: LVN_ITEMCHANGED (NMLISTVIEW) for every row whose
// selection or check box changes, LVN_COLUMNCLICK for a click on a column header, NM_CLICK, NM_DBLCLK and
// NM_RCLICK (NMITEMACTIVATE) for clicks. A check box's change carries its state image (1 clear, 2 ticked) in
// uOldState and uNewState. Rows carry a data value and an image index.
class CListCtrl : public CWnd {
public:
    static constexpr const wchar_t* kClassName = L"SysListView32";
    static QWidget* makeWidget(CWnd& owner);

    bool create(uint32_t style, const CRect& rect, CWnd* parent, uint32_t id);

    uint32_t getExtendedStyle() const;
    void setExtendedStyle(uint32_t exStyle);

    // The index of the new column, or -1.
    int insertColumn(int column, const std::wstring& heading, int format = LVCFMT_LEFT, int width = -1);
    bool setColumnHeading(int column, const std::wstring& heading);
    bool deleteColumn(int column);
    int getColumnCount() const;
    bool setColumnWidth(int column, int width);
    int getColumnWidth(int column) const;

    // The index of the new row (at most the row count), or -1.
    int insertItem(int index, const std::wstring& text, int image = -1);
    // A row with the texts of its columns (as insertItem and setItemText for each one), told to the view once.
    int insertRow(int index, const std::vector<std::wstring>& texts, int image = -1);
    // `count` rows without images, told to the view at once: `fill` gives the texts of each row in order,
    // in a vector it keeps from row to row. The index of the first row, or -1.
    int insertRows(int index, size_t count,
                   const std::function<void(size_t row, std::vector<std::wstring>& texts)>& fill);
    bool deleteItem(int index);
    bool deleteAllItems();
    int getItemCount() const;
    bool setItemText(int item, int subItem, const std::wstring& text);
    std::wstring getItemText(int item, int subItem) const;
    bool setItemData(int item, uintptr_t data);
    uintptr_t getItemData(int item) const;
    bool setItemImage(int item, int image);
    int getItemImage(int item) const;

    // LVIS_SELECTED, LVIS_FOCUSED and the check box's state image (LVIS_STATEIMAGEMASK).
    bool setItemState(int item, uint32_t state, uint32_t mask);
    uint32_t getItemState(int item, uint32_t mask) const;
    // The next row after `start` (-1: from the first) that has the flags; -1 when none.
    int getNextItem(int start, uint32_t flags) const;
    int getSelectedCount() const;
    bool setCheck(int item, bool check = true);
    bool getCheck(int item) const;
    bool ensureVisible(int item, bool partialOk);

    // The image lists stay the caller's; answers the list the kind had before.
    const gfx::ImageList* setImageList(const gfx::ImageList* images, int kind);
    const gfx::ImageList* getImageList(int kind) const;

    // The row under a point of the client area, or -1.
    int hitTest(CPoint point) const;
    // Icon kinds: the item's top-left corner in the view's client area. A placed item keeps its place;
    // false in a report or for a row out of range.
    bool setItemPosition(int item, CPoint point);
    CPoint getItemPosition(int item) const;
    // The whole row in client coordinates; empty for a row out of range.
    CRect getItemRect(int item) const;
    // The row and column under a point of the client area (report view); -1 (column 0) when none.
    int subItemHitTest(CPoint point, int& subItem) const;
    // One cell of a report view in client coordinates; empty for a cell out of range.
    CRect getSubItemRect(int item, int subItem) const;
};

} // namespace platform::ui
