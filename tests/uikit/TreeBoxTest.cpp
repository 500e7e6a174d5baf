/*
 * Drives a tree control with mouse and key events inside a parent window and checks what it
 * reports, where its scroll bars lie and which colours it paints. A shared fixture prepares the
 * theme images, the colours and a list of four icons, and each test creates its own tree with id
 * 700. Selection changes reach the parent, which records them as notifications. A null attribute
 * pointer creates the tree without that bar. Visibility and scrolling may settle only in the event
 * loop, so several tests pump or wait before they look.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "ControlTestSupport.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/LogFont.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/ui/TreeViewSupport.h"
#include "platform/ui/WindowFont.h"
#include "uikit/TreeBox.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
// These repeat colours 0, 1, 2, 3 and 5 of the attributes in SetUp and must change with them:
// 0xFF101020 is (16, 16, 32), for example.
const QColor kBackground(16, 16, 32);
const QColor kTopText(255, 255, 255);
const QColor kDeepText(255, 200, 0);
const QColor kSelectedBack(0, 90, 200);
const QColor kFrame(255, 0, 0);

class TreeBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        attributes.colors = {{0, 0xFF101020u}, {1, 0xFFFFFFFFu}, {2, 0xFFFFC800u},
                             {3, 0xFF005AC8u}, {4, 0xFF00FF00u}, {5, 0xFFFF0000u}};
        attributes.fonts[8] = theme.font(L"Segoe UI", 9.0f);
        theme.scrollBarImages(bar);
        bar.stateImages[13] = theme.image(15, 15, QColor(0, 255, 255));
        // The horizontal bar starts as a copy and then gets its own image 0, so the vertical bar
        // keeps the one it had.
        horizontal = bar;
        horizontal.stateImages[0] = theme.image(40, 15, QColor(40, 40, 40));
        // Four icons of 16 x 16 side by side, each in one plain colour: icon 2 covers the columns
        // from 32 to 47.
        QImage strip(64, 16, QImage::Format_RGB32);
        const QColor icons[4] = {QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200),
                                 QColor(200, 200, 0)};
        for (int i = 0; i < 4; ++i) {
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    strip.setPixelColor(i * 16 + x, y, icons[i]);
                }
            }
        }
        // The mask colour is magenta, which no icon contains, so no part of an icon becomes
        // transparent.
        images.addMasked(strip, platform::gfx::rgb(255, 0, 255));
    }
    // A point on the item's icon.
    CPoint iconOf(TreeBox& tree, HTREEITEM item) { return partOf(tree, item, TVHT_ONITEMICON, 2, "icon"); }
    CPoint labelOf(TreeBox& tree, HTREEITEM item) { return partOf(tree, item, TVHT_ONITEMLABEL, 6, "label"); }
    // A point `inset` pixels into the part of the item's row that hit-tests as `part`.
    CPoint partOf(TreeBox& tree, HTREEITEM item, uint32_t part, int inset, const char* name) {
        const CRect row = tree.getItemRect(item);
        for (int x = row.left; x < row.right; ++x) {
            uint32_t flags = 0;
            if (treeHitTest(tree, CPoint(x, row.centerPoint().y), flags) == item && flags == part) {
                return CPoint(x + inset, row.centerPoint().y);
            }
        }
        ADD_FAILURE() << "no " << name << " found";
        return CPoint();
    }
    int selections() const { return parent.notificationCount(256); }

    Theme theme;
    LnfAttributes attributes;
    LnfAttributes bar;
    LnfAttributes horizontal;
    platform::gfx::ImageList images{16, 16, 4};
    Parent parent{500, 400};
};
} // namespace

TEST_F(TreeBoxTest, BarsSitBesideTheTreeAndMeetTheCorner) {
    // Each tree is created at (10, 20) with a size of 200 x 150. The vertical bar takes its 15
    // pixels from the tree's width, so the tree ends at 210 - 15 = 195. The hidden horizontal bar
    // takes nothing from the height: its place is below the tree, from 170 to 185.
    struct Case {
        bool vertical;
        bool horizontal;
        CRect tree;
        CRect verticalBar;
        CRect horizontalBar;
        bool corner;
    };
    // The tree's column is as wide as the tree: its content never overflows sideways, so its horizontal
    // bar stays hidden and the tree keeps the bar's room.
    const Case cases[] = {
        {false, false, CRect(10, 20, 210, 170), CRect(), CRect(), false},
        {true, false, CRect(10, 20, 195, 170), CRect(195, 20, 210, 170), CRect(), false},
        {false, true, CRect(10, 20, 210, 170), CRect(), CRect(10, 170, 210, 185), false},
        {true, true, CRect(10, 20, 195, 170), CRect(195, 20, 210, 170), CRect(10, 170, 195, 185), true},
    };
    for (const Case& c : cases) {
        TreeBox tree;
        tree.create(10, 20, 200, 150, &parent, 700, attributes, c.vertical ? &bar : nullptr,
                    c.horizontal ? &horizontal : nullptr);
        // Content beyond the tree both ways: each bar it has shows.
        for (int row = 0; row < 40; ++row) {
            tree.insertItem(std::wstring(60, L'W'));
        }
        // The bar may appear only after the event loop has run, hence the wait. A case without a
        // vertical bar passes at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c.vertical || tree.getVerticalBar()->isWindowVisible(); }));
        if (c.horizontal) {
            EXPECT_FALSE(tree.getHorizontalBar()->isWindowVisible());
        }
        EXPECT_EQ(parent.childRect(tree), c.tree);
        EXPECT_EQ(tree.getVerticalBar() != nullptr, c.vertical);
        EXPECT_EQ(tree.getHorizontalBar() != nullptr, c.horizontal);
        if (c.vertical) {
            EXPECT_EQ(parent.childRect(*tree.getVerticalBar()), c.verticalBar);
            EXPECT_EQ(tree.getVerticalBar()->getOwner(), &tree);
        }
        if (c.horizontal) {
            EXPECT_EQ(parent.childRect(*tree.getHorizontalBar()), c.horizontalBar);
        }
        // This has to be an assertion that ends the test, because the corner is dereferenced next.
        // The corner fills the square right of the horizontal bar and below the vertical one.
        ASSERT_EQ(tree.getCorner() != nullptr, c.corner);
        if (c.corner) {
            EXPECT_EQ(parent.childRect(*tree.getCorner()), CRect(195, 170, 210, 185));
        }
        tree.showWindow(SW_HIDE);
        if (c.vertical) {
            EXPECT_FALSE(tree.getVerticalBar()->isWindowVisible()) << "companions hide with the tree";
        }
        tree.showWindow(SW_SHOW);
        if (c.vertical) {
            EXPECT_TRUE(tree.getVerticalBar()->isWindowVisible());
        }
    }
}

TEST_F(TreeBoxTest, ClickOnAFolderIconOpensItAndShowsTheOpenIcon) {
    TreeBox tree;
    tree.create(10, 10, 300, 200, &parent, 700, attributes, &bar, nullptr);
    tree.setImageList(&images);
    // Both folders start with icon 0 for the normal and the selected state. Opening one by a click
    // on its icon changes both to 1, and closing it brings back 0.
    const HTREEITEM site = tree.insertItem(L"Site", 0, 0);
    tree.insertItem(L"Camera 1", 2, 2, site);
    const HTREEITEM other = tree.insertItem(L"Other", 0, 0);
    tree.insertItem(L"Camera 2", 2, 2, other);

    mouseClick(tree, QPoint(labelOf(tree, other).x, labelOf(tree, other).y));
    EXPECT_EQ(tree.getSelectedItem(), other);
    EXPECT_FALSE(tree.getItemState(other, TVIS_EXPANDED)) << "a click on the text only selects";
    EXPECT_EQ(selections(), 1);

    const CPoint icon = iconOf(tree, site);
    mouseClick(tree, QPoint(icon.x, icon.y));
    pump();
    EXPECT_TRUE(tree.getItemState(site, TVIS_EXPANDED));
    int image = -1;
    int selected = -1;
    tree.getItemImage(site, image, selected);
    EXPECT_EQ(image, 1);
    EXPECT_EQ(selected, 1);
    render(tree, "tree_box_opened");

    // The owner opening an item itself keeps its images.
    tree.expand(other, TVE_EXPAND);
    // The item is open now, yet its icon is still 0: only the click on the icon changes the
    // images.
    tree.getItemImage(other, image, selected);
    EXPECT_EQ(image, 0);

    // A double click on the icon closes the item again (one open on the press, one close on the double
    // click).
    mouseDoubleClick(tree, QPoint(icon.x, icon.y));
    pump();
    // The item was already open before the double click and is open after it. The single click
    // further down is the one that closes it.
    EXPECT_TRUE(tree.getItemState(site, TVIS_EXPANDED));
    mouseMove(tree, QPoint(icon.x + 1, icon.y));
    // Waiting longer than the double click interval keeps the next click from being taken as part
    // of the double click.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    mouseClick(tree, QPoint(icon.x, icon.y));
    pump();
    EXPECT_FALSE(tree.getItemState(site, TVIS_EXPANDED));
    tree.getItemImage(site, image, selected);
    EXPECT_EQ(image, 0);
}

TEST_F(TreeBoxTest, SelectionChangesAreToldOnce) {
    TreeBox tree;
    tree.create(10, 10, 300, 200, &parent, 700, attributes, nullptr, nullptr);
    const HTREEITEM first = tree.insertItem(L"First");
    const HTREEITEM second = tree.insertItem(L"Second");
    mouseClick(tree, QPoint(labelOf(tree, second).x, labelOf(tree, second).y));
    EXPECT_EQ(selections(), 1);
    tree.setFocus();
    // The click selected the second item, so the Up key moves to the first, which makes the second
    // notification.
    QTest::keyClick(tree.widget(), Qt::Key_Up);
    EXPECT_EQ(tree.getSelectedItem(), first);
    EXPECT_EQ(selections(), 2);
    const Notice last = parent.notifications().back();
    EXPECT_EQ(last.id, 700u);
    EXPECT_EQ(last.from, tree.handle());
}

TEST_F(TreeBoxTest, WheelOverAnEmptyTreeDoesNothing) {
    TreeBox tree;
    tree.create(10, 10, 300, 200, &parent, 700, attributes, &bar, nullptr);
    // The wheel distance travels in the high word as a signed 16-bit value, and -120 is one notch
    // down. With no items to scroll, the message is still answered with 1.
    EXPECT_EQ(sendMessage(tree.handle(), WM_MOUSEWHEEL, makeWParam(0, static_cast<uint16_t>(-120)), 0), 1);
}

TEST_F(TreeBoxTest, KeysAndTheBarScrollTheTreeAndTheThumbFollows) {
    TreeBox tree;
    tree.create(10, 10, 200, 120, &parent, 700, attributes, &bar, &horizontal);
    HTREEITEM item = 0;
    for (int i = 0; i < 40; ++i) {
        item = tree.insertItem(L"Recorder " + std::to_wstring(i));
    }
    pump();
    VerticalScrollBar& vertical = *tree.getVerticalBar();
    EXPECT_TRUE(vertical.isScrollable());
    const int32_t thumbAtTop = vertical.getThumbRect().top;
    EXPECT_EQ(thumbAtTop, 15);

    tree.selectItem(tree.getRootItem());
    tree.setFocus();
    SCROLLINFO before;
    getScrollInfo(tree, SB_VERT, before);
    // Goes two rows further than a page to force a scroll. With a page of 6 rows, 0 to 5 are in
    // view at first, and 8 presses from row 0 reach row 8.
    for (uint32_t row = 0; row < before.nPage + 2; ++row) {
        QTest::keyClick(tree.widget(), Qt::Key_Down);
    }
    EXPECT_GT(getScrollPos(tree, SB_VERT), 0);
    EXPECT_GT(vertical.getThumbRect().top, thumbAtTop) << "the thumb already shows the scrolled position";

    // Dragging the thumb to the bottom scrolls the tree to its end.
    const CRect thumb = vertical.getThumbRect();
    mousePress(vertical, QPoint(7, thumb.top + 2));
    // 500 is far below the 120-pixel tree, so the drag ends at the lowest position the thumb can
    // take.
    mouseMove(vertical, QPoint(7, 500));
    mouseRelease(vertical, QPoint(7, 500));
    SCROLLINFO after;
    getScrollInfo(tree, SB_VERT, after);
    // nMax is the last row itself, not the count. With 40 rows nMax is 39, and a page of 6 gives a
    // last position of 39 + 1 - 6 = 34, which shows rows 34 to 39.
    EXPECT_EQ(after.nPos, after.nMax + 1 - static_cast<int32_t>(after.nPage));
    EXPECT_EQ(tree.getItemRect(item).isEmpty(), false) << "the last item is shown";

    // A click on the up arrow scrolls back one row.
    mouseClick(*vertical.getFirstArrow(), QPoint(5, 5));
    pump();
    EXPECT_EQ(getScrollPos(tree, SB_VERT), after.nPos - 1);
    render(tree, "tree_box_scrolled");
}

TEST_F(TreeBoxTest, FontScaleGrowsThirtyPercentPerStep) {
    attributes.fonts[8] = theme.font(L"Segoe UI", 9.0f); // 12 pixels
    TreeBox tree;
    tree.create(10, 10, 200, 120, &parent, 700, attributes, nullptr, nullptr);
    // The height is negative, as LOGFONT has it for a character height. Each step adds 30 percent
    // of the base height, not of the last result: two steps give 12 x 1.6 = 19.2, so 19, where
    // compounding would give about 20. Step 0 returns to the base.
    EXPECT_EQ(tree.getBaseFontHeight(), -12);
    tree.setFontScale(2, true);
    EXPECT_EQ(platform::gfx::logFontHeight(getWindowFont(tree)), -19);
    tree.setFontScale(0, true);
    EXPECT_EQ(platform::gfx::logFontHeight(getWindowFont(tree)), -12);
}

TEST_F(TreeBoxTest, ItemsDrawInTheirLevelAndSelectionColours) {
    TreeBox tree;
    tree.create(10, 10, 200, 120, &parent, 700, attributes, nullptr, nullptr);
    const HTREEITEM site = tree.insertItem(L"MMMMMMMM");
    const HTREEITEM camera = tree.insertItem(L"MMMMMMMM", site);
    const HTREEITEM selected = tree.insertItem(L"MMMMMMMM");
    // The camera's row is drawn only while its parent is open.
    tree.expand(site, TVE_EXPAND);
    // The selection goes to a third item, so the other two rows show the plain colours of their
    // levels.
    tree.selectItem(selected);
    const QImage image = render(tree, "tree_box_colours");
    const CRect siteRow = tree.getItemRect(site);
    const CRect cameraRow = tree.getItemRect(camera);
    const CRect selectedRow = tree.getItemRect(selected);
    auto area = [](const CRect& r) { return QRect(r.left, r.top, r.width(), r.height()); };
    EXPECT_GT(countColor(image, area(siteRow), kTopText, 60), 10);
    EXPECT_EQ(countColor(image, area(siteRow), kDeepText, 30), 0);
    EXPECT_GT(countColor(image, area(cameraRow), kDeepText, 60), 10);
    EXPECT_GT(countColor(image, area(selectedRow), kSelectedBack, 10), 50);
    // Green is colour 4 of the attributes, the text of the selected row.
    EXPECT_GT(countColor(image, area(selectedRow), QColor(0, 255, 0), 60), 10);
    // This point lies near the bottom of the tree, below the three rows, where only the background
    // is painted.
    EXPECT_TRUE(near(image.pixelColor(100, 110), kBackground));
    // The frame: all four edges without bars.
    EXPECT_TRUE(near(image.pixelColor(0, 60), kFrame));
    // The tree is 200 x 120, so its outermost pixels are 0 and 199 across and 0 and 119 down.
    EXPECT_TRUE(near(image.pixelColor(100, 0), kFrame));
    EXPECT_TRUE(near(image.pixelColor(199, 60), kFrame));
    EXPECT_TRUE(near(image.pixelColor(100, 119), kFrame));
}
