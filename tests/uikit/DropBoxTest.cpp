/*
 * Drives the drop-down box with simulated mouse, keyboard and activation changes, and checks its
 * geometry, its current row and what its parent is told. The fixture registers a popup template
 * for the list and fills three attribute sets, for the box, its list and the list's scroll bar,
 * which the tests hand to create. Some tests count the parent's notices, clearing them first when
 * their own setup has already selected a row. Where a row is chosen by click or key, pump lets
 * posted messages run before the result is read.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "ControlTestSupport.h"
#include "platform/ui/Activation.h"
#include "platform/ui/DialogTemplate.h"
#include "uikit/DropBox.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
constexpr uint32_t kDropListTemplate = 7701;
const QColor kFace(30, 30, 60);
const QColor kText(255, 255, 255);
const QColor kBorder(255, 0, 0);

class DropBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        DialogTemplate dropList;
        // This size does not survive opening: the list then takes the width of the box and a
        // height worked out from its rows.
        dropList.rect = CRect(0, 0, 100, 100);
        dropList.style = WS_POPUP;
        DialogTemplates::add(kDropListTemplate, dropList);
        // The first three keys repeat the constants above: 0xFF1E1E3C is opaque (30, 30, 60),
        // which is kFace. Change both together, or the pixel checks fail.
        attributes.colors = {{0, 0xFF1E1E3Cu}, {1, 0xFFFFFFFFu}, {2, 0xFFFF0000u}};
        // The 18 by 22 picture decides the expected layout: a box 22 high, with the button from
        // 160 - 18 = 142 to 160.
        attributes.stateImages[3] = theme.image(18, 22, QColor(0, 160, 0));
        list.colors = {{0, 0xFF101010u}, {1, 0xFFE0E0E0u}, {2, 0xFF2040A0u}, {3, 0xFFFFFFFFu}};
        bar.stateImages[0] = theme.image(12, 30, QColor(50, 50, 50));
        for (int32_t key = 1; key <= 8; ++key) {
            bar.stateImages[key] = theme.image(12, 12, QColor(90, 90, 90));
        }
        bar.stateImages[9] = theme.image(12, 12, QColor(160, 160, 160));
    }
    void fill(DropBox& box, int rows) {
        for (int i = 0; i < rows; ++i) {
            // The data starts at 50 so that it cannot be confused with the index: row 2 is
            // "Channel 3" and carries 52.
            box.addItem(i, L"Channel " + std::to_wstring(i + 1), static_cast<uintptr_t>(50 + i));
        }
    }
    int changes() const {
        int count = 0;
        for (const Notice& n : parent.notifications()) {
            count += n.notifyCode == 256 && n.id == 1100 ? 1 : 0;
        }
        return count;
    }

    // Declared first and so destroyed last, because the attribute sets hold plain pointers to its
    // images.
    Theme theme;
    LnfAttributes attributes;
    LnfAttributes list;
    LnfAttributes bar;
    Parent parent{500, 400};
};
} // namespace

TEST_F(DropBoxTest, TakesItsHeightFromTheButtonAndPutsTheButtonRight) {
    DropBox box;
    box.create(20, 30, 160, &parent, 1100, kDropListTemplate, attributes, list, bar);
    EXPECT_EQ(parent.childRect(box), CRect(20, 30, 180, 52));
    EXPECT_EQ(box.childRect(*box.getButton()), CRect(142, 0, 160, 22));
    EXPECT_EQ(box.getList()->getColumnWidth(0), 160 - 12);
    EXPECT_EQ(box.addItem(0, L"Only", 9), 0);
    const QImage image = render(box, "drop_box_empty");
    EXPECT_TRUE(near(image.pixelColor(0, 0), kBorder));
    EXPECT_TRUE(near(image.pixelColor(40, 10), kFace));
    EXPECT_TRUE(near(image.pixelColor(150, 10), QColor(0, 160, 0))) << "the button painted into the box";
}

TEST_F(DropBoxTest, OpeningWithoutRowsDoesNothing) {
    DropBox box;
    box.create(20, 30, 160, &parent, 1100, kDropListTemplate, attributes, list, bar);
    mouseClick(box, QPoint(20, 10));
    pump();
    EXPECT_FALSE(box.getDropList()->isWindowVisible());
}

TEST_F(DropBoxTest, SelectMakesTheRowCurrentAndTellsTheParent) {
    DropBox box;
    box.create(20, 30, 160, &parent, 1100, kDropListTemplate, attributes, list, bar);
    fill(box, 5);
    EXPECT_EQ(box.select(2), 2);
    EXPECT_EQ(box.getCurrentIndex(), 2);
    EXPECT_EQ(box.getCurrentText(), L"Channel 3");
    EXPECT_EQ(box.getCurrentData(), 52u);
    EXPECT_EQ(changes(), 1);
    const QImage image = render(box, "drop_box_current");
    EXPECT_GT(countColor(image, QRect(4, 0, 120, 22), kText, 80), 5);
}

TEST_F(DropBoxTest, ClickingARowChoosesItAndClosesTheList) {
    DropBox box;
    box.create(20, 30, 160, &parent, 1100, kDropListTemplate, attributes, list, bar);
    fill(box, 5);
    box.select(0);
    parent.clear();
    mouseClick(*box.getButton(), QPoint(5, 5));
    pump();
    DropBox::DropList& dropList = *box.getDropList();
    ASSERT_TRUE(dropList.isWindowVisible());
    const CRect boxOnScreen = box.getWindowRect();
    const int32_t row = box.getList()->rowHeight();
    // The list starts one pixel above the bottom of the box, so the two borders overlap, and is
    // one pixel higher than its five rows.
    EXPECT_EQ(dropList.getWindowRect(),
              CRect(CPoint(boxOnScreen.left, boxOnScreen.bottom - 1), CSize(160, 5 * row + 1)));
    EXPECT_EQ(box.getList()->getSelectedIndex(), 0) << "the current row is marked";
    render(dropList, "drop_box_open");

    // Index 3 is the fourth row, hence "Channel 4" below.
    const CRect third = box.getList()->getItemRect(3);
    mouseClick(*box.getList(), QPoint(10, third.centerPoint().y));
    pump();
    EXPECT_FALSE(dropList.isWindowVisible());
    EXPECT_EQ(box.getCurrentIndex(), 3);
    EXPECT_EQ(box.getCurrentText(), L"Channel 4");
    EXPECT_EQ(changes(), 1);
}

TEST_F(DropBoxTest, EnterChoosesTheRowSelectedByKeys) {
    DropBox box;
    box.create(20, 30, 160, &parent, 1100, kDropListTemplate, attributes, list, bar);
    fill(box, 4);
    box.select(1);
    box.openList();
    pump();
    QTest::keyClick(box.getList()->widget(), Qt::Key_Down);
    QTest::keyClick(box.getList()->widget(), Qt::Key_Return);
    pump();
    EXPECT_FALSE(box.getDropList()->isWindowVisible());
    EXPECT_EQ(box.getCurrentIndex(), 2);
}

TEST_F(DropBoxTest, ListIsCutToTheRowsThatFitAboveTheWindowBottom) {
    struct Case {
        int32_t y;
        int32_t rowsShown;
    };
    DropBox probe;
    probe.create(0, 0, 100, &parent, 1101, kDropListTemplate, attributes, list, bar);
    const int32_t row = probe.getList()->rowHeight();
    // The parent is 400 high and the box 22. In the second case the box ends at 398 - 3 * row, so
    // three rows and the extra pixel end at 398 and a fourth does not fit. In the last the box
    // ends at 399, which leaves room for no row and a height of 1.
    const Case cases[] = {{100, 8}, {400 - 22 - 3 * row - 2, 3}, {400 - 23, 0}};
    for (const Case& c : cases) {
        DropBox box;
        box.create(20, c.y, 160, &parent, 1100, kDropListTemplate, attributes, list, bar);
        fill(box, 8);
        box.openList();
        EXPECT_EQ(box.getDropList()->getWindowRect().height(), c.rowsShown * row + 1) << "box at " << c.y;
        box.getDropList()->showWindow(SW_HIDE);
    }
}

TEST_F(DropBoxTest, ClickingElsewhereClosesTheListWithoutAChoice) {
    DropBox box;
    box.create(20, 30, 160, &parent, 1100, kDropListTemplate, attributes, list, bar);
    fill(box, 3);
    box.select(1);
    parent.clear();
    box.openList();
    pump(20);
    ASSERT_TRUE(box.getDropList()->isWindowVisible());
    // Activating the parent takes the activation from the open list, which must close without
    // changing the row or sending a notice.
    setActiveWindow(parent);
    pump(20);
    EXPECT_FALSE(box.getDropList()->isWindowVisible());
    EXPECT_EQ(box.getCurrentIndex(), 1);
    EXPECT_EQ(changes(), 0);
}
