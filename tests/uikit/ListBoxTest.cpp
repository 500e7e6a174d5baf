/*
 * Exercises a list box that paints its own rows, grid, frame and optional header and can work with
 * separate scroll bar controls. The fixture supplies one set of attributes each for list, header
 * and bar; a test passes a null pointer for a header or bar it does not want. Most tests create a
 * list, fill it with two columns, render it and look for the fixture's distinct colours at
 * computed places. Others check row heights, the selection notices sent to the parent, and how
 * list and vertical bar keep each other's position in step.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "ControlTestSupport.h"
#include "platform/gfx/ImageList.h"
#include "platform/ui/ListViewSupport.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/WindowFont.h"
#include "uikit/ListBox.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
// The first six match the list's colour slots 0 to 5 and the last one the header's slot 5, all set
// in SetUp. The remaining four colour the header images. They differ clearly from one another so
// that a pixel identifies the part that drew it.
const QColor kBackground(20, 20, 20);
const QColor kText(255, 255, 255);
const QColor kSelectedBack(0, 100, 0);
const QColor kSelectedText(255, 255, 0);
const QColor kGrid(0, 0, 255);
const QColor kFrame(255, 0, 0);
const QColor kHeaderBody(90, 60, 30);
const QColor kHeaderLeft(200, 0, 200);
const QColor kHeaderRight(0, 200, 200);
const QColor kDivider(250, 250, 250);
const QColor kCaption(255, 128, 0);

class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        attributes.colors = {{0, 0xFF141414u}, {1, 0xFFFFFFFFu}, {2, 0xFF006400u},
                             {3, 0xFFFFFF00u}, {4, 0xFF0000FFu}, {5, 0xFFFF0000u}};
        // The header's image slots are left end, right end, body and divider. The ends are 3
        // pixels wide and the divider 1, which fixes where the header test may sample them.
        header.stateImages[0] = theme.image(3, 22, kHeaderLeft);
        header.stateImages[1] = theme.image(3, 22, kHeaderRight);
        header.stateImages[2] = theme.image(10, 22, kHeaderBody);
        header.stateImages[3] = theme.image(1, 22, kDivider);
        header.colors[5] = 0xFFFF8000u;
        theme.scrollBarImages(bar);
    }
    // Expects a list without columns or rows. Columns go in first, and a row must exist before its
    // second cell can be given text. The widths put the column edges at x = 80 and x = 200, which
    // the paint tests rely on.
    void fill(ListBox& list, int rows) {
        list.insertColumn(0, L"Time", LVCFMT_LEFT, 80);
        list.insertColumn(1, L"Text", LVCFMT_LEFT, 120);
        for (int i = 0; i < rows; ++i) {
            list.insertItem(i, L"Row " + std::to_wstring(i));
            list.setItemText(i, 1, L"MMMM");
        }
    }
    // Counts the notifications with code 256, which the list sends when a row's selection changes.
    int changes() const { return parent.notificationCount(256); }

    Theme theme;
    LnfAttributes attributes;
    LnfAttributes header;
    LnfAttributes bar;
    Parent parent{500, 400};
};
} // namespace

TEST_F(ListBoxTest, WithoutHeaderAttributesThereIsNoHeader) {
    ListBox list;
    list.create(10, 10, 220, 150, &parent, 800, false, attributes, nullptr, &bar, nullptr);
    EXPECT_FALSE(hasHeader(list));
    EXPECT_EQ(list.getHeader(), nullptr);
    // Rows beyond its height: the bar shows beside it.
    list.insertColumn(0, L"", LVCFMT_LEFT, 100);
    for (int row = 0; row < 40; ++row) {
        list.insertItem(row, L"row");
    }
    // The bar does not have to be visible as soon as the rows are in, so the test waits for it
    // before it reads any rectangle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.getVerticalBar()->isWindowVisible(); }));
    // The bar takes its 15 pixels from the list's own width: the 220 pixels from 10 to 230 are
    // split at 215.
    EXPECT_EQ(parent.childRect(list), CRect(10, 10, 215, 160));
    EXPECT_EQ(parent.childRect(*list.getVerticalBar()), CRect(215, 10, 230, 160));

    ListBox themed;
    themed.create(10, 200, 220, 150, &parent, 801, false, attributes, &header, nullptr, nullptr);
    ASSERT_TRUE(hasHeader(themed));
    EXPECT_EQ(getHeaderRect(themed).height(), 22) << "the header is as high as its left image";
}

TEST_F(ListBoxTest, RowHeightComesFromTheSmallImagesOrTheFont) {
    ListBox list;
    list.create(10, 10, 220, 150, &parent, 800, false, attributes, nullptr, nullptr, nullptr);
    // One pixel is added to the text height, or to the image height below (24 + 1 = 25). The row's
    // grid line is drawn in that last pixel row.
    EXPECT_EQ(list.rowHeight(), getWindowTextHeight(list) + 1);
    platform::gfx::ImageList icons(20, 24, 1);
    list.setImageList(&icons, LVSIL_SMALL);
    EXPECT_EQ(list.rowHeight(), 25);
    MEASUREITEMSTRUCT measure;
    list.measureItem(&measure);
    EXPECT_EQ(measure.itemHeight, 25u);
    fill(list, 3);
    EXPECT_EQ(list.getItemRect(1).height(), 25) << "rows take the measured height once inserted";
}

TEST_F(ListBoxTest, SelectingARowTellsTheParentOnce) {
    ListBox list;
    list.create(10, 10, 220, 150, &parent, 800, false, attributes, nullptr, nullptr, nullptr);
    fill(list, 5);
    const CRect row2 = list.getItemRect(2);
    // The click selects a row where none was selected, which makes one change. The key press below
    // moves the selection from row 2 to row 3 and makes two more, so the total is 3.
    mouseClick(list, QPoint(20, row2.centerPoint().y));
    EXPECT_EQ(list.getSelectedIndex(), 2);
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(parent.notifications().back().id, 800u);
    render(list, "list_box_selected");
    EXPECT_EQ(changes(), 1) << "painting the selected row tells nothing";

    list.setFocus();
    QTest::keyClick(list.widget(), Qt::Key_Down);
    EXPECT_EQ(list.getSelectedIndex(), 3);
    EXPECT_EQ(changes(), 3) << "the row left and the row taken";
}

TEST_F(ListBoxTest, PaintsRowsGridAndFrame) {
    ListBox list;
    list.create(10, 10, 220, 150, &parent, 800, false, attributes, nullptr, nullptr, nullptr);
    fill(list, 3);
    list.setItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    const QImage image = render(list, "list_box_rows");
    const CRect row1 = list.getItemRect(1);
    const int r = row1.height();
    // Keeps clear of the row's edges and of the grid line in its last pixel row, so only the
    // selection's own colours are counted.
    const QRect selected(row1.left + 2, row1.top + 1, 200, r - 3);
    EXPECT_GT(countColor(image, selected, kSelectedBack, 10), 100);
    EXPECT_GT(countColor(image, selected, kSelectedText, 80), 5);
    EXPECT_GT(countColor(image, QRect(2, list.getItemRect(0).top, 70, r - 1), kText, 80), 5);
    // Without a header one vertical grid line, at the first column's edge; horizontal ones under each row
    // of the page.
    EXPECT_TRUE(near(image.pixelColor(80, 100), kGrid));
    // x = 200 is the second column's right edge, which gets no line.
    EXPECT_FALSE(near(image.pixelColor(200, 100), kGrid));
    // Without a header the first row starts at 0, so the line under the i-th row lies at i * r -
    // 1.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(near(image.pixelColor(40, i * r - 1), kGrid)) << "row line " << i;
    }
    EXPECT_TRUE(near(image.pixelColor(40, 3 * r + 3), kBackground));
    // The frame is one pixel inside the 220 by 150 control: columns 0 and 219 and row 149.
    EXPECT_TRUE(near(image.pixelColor(0, 120), kFrame));
    EXPECT_TRUE(near(image.pixelColor(219, 120), kFrame));
    EXPECT_TRUE(near(image.pixelColor(120, 149), kFrame));
}

TEST_F(ListBoxTest, EmptyListStillShowsRowLines) {
    ListBox list;
    list.create(10, 10, 220, 150, &parent, 800, false, attributes, nullptr, nullptr, nullptr);
    list.insertColumn(0, L"Only", LVCFMT_LEFT, 100);
    const int r = list.rowHeight();
    const QImage image = render(list, "list_box_empty");
    // Lines go on down the page without any rows. The loop stops before row 149, which belongs to
    // the frame, and x = 150 lies to the right of the only column, so the lines must span the
    // whole width.
    for (int y = r - 1; y < 149; y += r) {
        EXPECT_TRUE(near(image.pixelColor(150, y), kGrid)) << "line at " << y;
    }
    EXPECT_TRUE(near(image.pixelColor(150, r), kBackground));
}

TEST_F(ListBoxTest, DisabledListIsGreyWithAGreyHeader) {
    ListBox list;
    list.create(10, 10, 220, 150, &parent, 800, false, attributes, &header, nullptr, nullptr);
    fill(list, 2);
    list.enableWindow(false);
    const QImage image = render(list, "list_box_disabled");
    const int top = getHeaderRect(list).bottom;
    const CRect row0 = list.getItemRect(0);
    // Each pair of checks wants the grey to be present and the normal colour to be gone, first for
    // the row text and then for the header caption. One check alone would miss text drawn in both
    // colours or not at all.
    EXPECT_GT(countColor(image, QRect(2, row0.top + 1, 70, row0.height() - 2), QColor(128, 128, 128), 20), 5);
    EXPECT_EQ(countColor(image, QRect(2, row0.top + 1, 70, row0.height() - 2), kText, 40), 0);
    EXPECT_GT(countColor(image, QRect(0, 0, 200, top), QColor(128, 128, 128), 30), 5);
    EXPECT_EQ(countColor(image, QRect(0, 0, 200, top), kCaption, 30), 0);
}

TEST_F(ListBoxTest, HeaderDrawsFromItsImages) {
    ListBox list;
    list.create(10, 10, 220, 150, &parent, 800, false, attributes, &header, nullptr, nullptr);
    fill(list, 2);
    const QImage image = render(list, "list_box_header");
    // x = 1 falls into the left image's columns 0 to 2 and x = 218 into the right image's columns
    // 217 to 219.
    EXPECT_TRUE(near(image.pixelColor(1, 10), kHeaderLeft));
    EXPECT_TRUE(near(image.pixelColor(218, 10), kHeaderRight));
    EXPECT_TRUE(near(image.pixelColor(150, 3), kHeaderBody));
    EXPECT_TRUE(near(image.pixelColor(80, 10), kDivider)) << "divider at the first column's right edge";
    // The area starts after the left image and ends before the divider at 80, so only the first
    // column's caption is counted.
    EXPECT_GT(countColor(image, QRect(4, 2, 70, 18), kCaption, 60), 5);
    EXPECT_EQ(list.getHeader()->getTextAlignment(), 0);
    EXPECT_EQ(list.getHeader()->getLineAlignment(), 1);
    // The frame's top edge lies under the header; its left edge shows below it.
    EXPECT_TRUE(near(image.pixelColor(0, 100), kFrame));
}

TEST_F(ListBoxTest, BarsScrollTheListByRowsAndFollowIt) {
    ListBox list;
    list.create(10, 10, 220, 150, &parent, 800, false, attributes, &header, &bar, nullptr);
    fill(list, 60);
    // Lets the bar take over the new row count before its state and thumb are read.
    pump();
    VerticalScrollBar& vertical = *list.getVerticalBar();
    ASSERT_TRUE(vertical.isScrollable());
    // The thumb dragged a third of the way sends SB_THUMBTRACK; the list scrolls by whole rows.
    const CRect thumb = vertical.getThumbRect();
    // Grabs the thumb one pixel below its top and drags it 40 pixels. The thumb's travel is 150 -
    // 30 = 120 pixels, the bar's height less an arrow of 15 at each end.
    mousePress(vertical, QPoint(7, thumb.top + 1));
    mouseMove(vertical, QPoint(7, thumb.top + 41));
    mouseRelease(vertical, QPoint(7, thumb.top + 41));
    SCROLLINFO info;
    getScrollInfo(list, SB_VERT, info);
    EXPECT_GT(info.nPos, 0);
    // The thumb is placed from the list's row position, not from the mouse. With nMax 59 and nPos
    // 20, for example, its top would be 15 + 120 * 20 / 59 = 55 in whole numbers.
    EXPECT_EQ(vertical.getThumbRect().top, 15 + (150 - 30) * info.nPos / info.nMax);

    list.setFocus();
    list.setItemState(59, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    QTest::keyClick(list.widget(), Qt::Key_End);
    getScrollInfo(list, SB_VERT, info);
    // The last position is the one where the final page is just filled. nPage is unsigned, so it
    // is cast to keep the subtraction signed.
    EXPECT_EQ(info.nPos, info.nMax + 1 - static_cast<int32_t>(info.nPage));
    EXPECT_EQ(vertical.getThumbRect().top, 15 + (150 - 30) * info.nPos / info.nMax)
        << "the thumb follows the keys";

    // With no rows left the bar stays but has nothing to scroll, and its first arrow is disabled
    // with it.
    list.deleteAllItems();
    pump();
    EXPECT_FALSE(vertical.isScrollable());
    EXPECT_FALSE(vertical.getFirstArrow()->isWindowEnabled());
}
