/*
 * Checks a report list that sorts its rows when a column header is clicked. The fixture fills five
 * rows whose texts, data values and order are known, and column reads one column back from top to
 * bottom after each sort. Sorting is started either directly with sortByColumn or by a mouse click
 * on the header, which also picks the direction. The arrow is checked twice: as the header's flag
 * and as pixels in the rendered image.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "platform/ui/ListViewSupport.h"
#include "uikit/SortableListCtrl.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
class SortableListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        ASSERT_TRUE(list.create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(10, 10, 390, 250),
                                &parent, 900));
        list.insertColumn(0, L"Name", LVCFMT_LEFT, 100);
        list.insertColumn(1, L"Address", LVCFMT_LEFT, 120);
        list.insertColumn(2, L"Model", LVCFMT_LEFT, 100);
        // The Model column holds two pairs that differ only in case, so it shows both that case is
        // ignored and that equal rows keep their order.
        const wchar_t* rows[][3] = {{L"one", L"10.0.0.3", L"beta"},
                                    {L"two", L"10.0.0.1", L"Alpha"},
                                    {L"three", L"10.0.0.2", L"alpha"},
                                    {L"four", L"10.0.0.4", L"BETA"},
                                    {L"five", L"10.0.0.5", L"gamma"}};
        for (int i = 0; i < 5; ++i) {
            list.insertItem(i, rows[i][0]);
            list.setItemText(i, 1, rows[i][1]);
            list.setItemText(i, 2, rows[i][2]);
            // The data value records the row's first position, 100 for "one" up to 104 for "five",
            // so a row can be recognised after sorting.
            list.setItemData(i, static_cast<uintptr_t>(100 + i));
        }
    }
    std::vector<std::wstring> column(int sub) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < list.getItemCount(); ++i) {
            texts.push_back(list.getItemText(i, sub));
        }
        return texts;
    }
    void clickHeader(int item) {
        const CRect header = getHeaderRect(list);
        const CRect section = getHeaderItemRect(list, item);
        // The section's rectangle is relative to the header, so the header's own origin is added
        // to get a point in the list.
        mouseClick(list, QPoint(header.left + section.centerPoint().x, header.top + section.centerPoint().y));
    }

    // The direction of the arrow drawn in the right half of a header item: +1 up, -1 down, 0 none.
    int arrowIn(const QImage& image, int item) {
        const CRect header = getHeaderRect(list);
        const CRect section = getHeaderItemRect(list, item);
        // Two pixels are left out at the top, bottom and right, to keep the section's edges out of
        // the count.
        const QRect area(header.left + section.left + section.width() / 2, header.top + 2,
                         section.width() / 2 - 2, header.height() - 4);
        int top = -1;
        int bottom = -1;
        std::vector<int> widths(static_cast<size_t>(image.height()), 0);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixelColor(x, y).lightness() < 128) {
                    ++widths[static_cast<size_t>(y)];
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
        }
        // No dark pixel, or dark pixels in a single row only, cannot show a direction and count as
        // no arrow.
        if (top < 0 || bottom == top) {
            return 0;
        }
        // An arrow pointing up is narrower in its first dark row than in its last. Rows of 1, 3, 5
        // and 7 dark pixels give +1, and the reverse gives -1.
        return widths[static_cast<size_t>(top)] < widths[static_cast<size_t>(bottom)] ? 1 : -1;
    }

    // Declared before the list, so the list is destroyed first, while its parent still exists.
    Parent parent{400, 300};
    SortableListCtrl list;
};
} // namespace

TEST_F(SortableListCtrlTest, SortsWithoutRegardToCaseKeepingEqualRowsInOrder) {
    list.sortByColumn(2, true);
    EXPECT_EQ(column(2), (std::vector<std::wstring>{L"Alpha", L"alpha", L"beta", L"BETA", L"gamma"}));
    EXPECT_EQ(column(0), (std::vector<std::wstring>{L"two", L"three", L"one", L"four", L"five"}));
    // Each row's other columns and data value travel with it.
    EXPECT_EQ(list.getItemText(0, 1), L"10.0.0.1");
    // The top row is "two", which was inserted second and carries 100 + 1.
    EXPECT_EQ(list.getItemData(0), 101u);
    list.sortByColumn(2, false);
    // Descending is not the ascending order read backwards: "beta" still comes before "BETA", and
    // "Alpha" before "alpha".
    EXPECT_EQ(column(2), (std::vector<std::wstring>{L"gamma", L"beta", L"BETA", L"Alpha", L"alpha"}));
}

TEST_F(SortableListCtrlTest, HeaderClicksSortAscendingThenDescendingWithArrows) {
    clickHeader(1);
    EXPECT_EQ(list.getSortColumn(), 1);
    EXPECT_TRUE(list.isAscending());
    EXPECT_EQ(column(1),
              (std::vector<std::wstring>{L"10.0.0.1", L"10.0.0.2", L"10.0.0.3", L"10.0.0.4", L"10.0.0.5"}));
    EXPECT_EQ(getHeaderSortArrow(list, 1), HDF_SORTUP);
    EXPECT_EQ(arrowIn(render(list, "sortable_list_ascending"), 1), 1);
    EXPECT_EQ(arrowIn(render(list, "sortable_list_ascending"), 2), 0);
    clickHeader(1);
    EXPECT_FALSE(list.isAscending());
    EXPECT_EQ(column(1),
              (std::vector<std::wstring>{L"10.0.0.5", L"10.0.0.4", L"10.0.0.3", L"10.0.0.2", L"10.0.0.1"}));
    EXPECT_EQ(getHeaderSortArrow(list, 1), HDF_SORTDOWN);
    EXPECT_EQ(arrowIn(render(list, "sortable_list_descending"), 1), -1);
    // A click on another column starts again with ascending, although the last sort was
    // descending, and takes the arrow away from the old column.
    clickHeader(0);
    EXPECT_TRUE(list.isAscending());
    EXPECT_EQ(getHeaderSortArrow(list, 0), HDF_SORTUP);
    EXPECT_EQ(getHeaderSortArrow(list, 1), 0u);
    EXPECT_EQ(column(0), (std::vector<std::wstring>{L"five", L"four", L"one", L"three", L"two"}));
}

TEST_F(SortableListCtrlTest, SelectionMovesWithItsRow) {
    // Selects and focuses "one" at position 0. After sorting by name it is the third row, so both
    // states have to be found at 2.
    list.setItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.sortByColumn(0, true); // five four one three two
    EXPECT_EQ(list.getNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.getNextItem(-1, LVNI_FOCUSED), 2);
    // The state has to move and not be copied, so position 0 must no longer be selected.
    EXPECT_EQ(list.getSelectedCount(), 1);
}
