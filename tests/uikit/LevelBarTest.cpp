/*
 * Tests a vertical level bar made of stacked segments, both as a display and as a slider worked by
 * mouse and keys. The fixture builds a bar 100 pixels high with the range 0 to 100, so a mouse row
 * y stands for the value 100 - y and results can be read straight from the coordinates. Pixel
 * tests render the bar and compare rows with the fixture's colours. Input tests compare the value
 * with the notifications the parent records, since setting a value from code sends none while
 * dragging and most handled keys do.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "ControlTestSupport.h"
#include "platform/ui/KeypadKeys.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/VirtualKeys.h"
#include "uikit/LevelBar.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
// These repeat the colours that SetUp puts into the attributes, for example 0xFF3C3C3C is (60, 60,
// 60). Change both together, or the pixel checks compare against the wrong colour.
const QColor kBackground(10, 10, 10);
const QColor kEmpty(60, 60, 60);
const QColor kLevel(0, 220, 0);
const QColor kEmptyDisabled(40, 40, 90);
const QColor kLevelDisabled(90, 90, 200);

class LevelBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        attributes.colors = {
            {0, 0xFF0A0A0Au}, {1, 0xFF3C3C3Cu}, {2, 0xFF00DC00u}, {3, 0xFF28285Au}, {4, 0xFF5A5AC8u}};
        bar.create(10, 10, 12, 100, &parent, 600, 0, 100, 2, 5, attributes, nullptr);
    }
    // -1 lies outside the bar's range, so a missing notification cannot pass for a value.
    int32_t lastValueNotified() const { return notifiedValues.empty() ? -1 : notifiedValues.back(); }

    LnfAttributes attributes;
    Parent parent;
    VerticalLevelBar bar;
    std::vector<int32_t> notifiedValues;
};
} // namespace

TEST_F(LevelBarTest, SegmentsAtOrBelowTheThresholdShowTheLevel) {
    bar.setValue(50);
    const QImage image = render(bar, "level_bar_50");
    // The pattern repeats every 5 rows: two rows of segment, then three of background. At value 50
    // the segment starting at row 50 is still empty and the one at 55 is the first to show the
    // level; 53 merely separates the two.
    for (int top = 0; top < 100; top += 5) {
        const QColor expected = top < 53 ? kEmpty : kLevel;
        EXPECT_TRUE(near(image.pixelColor(5, top), expected)) << "row " << top;
        EXPECT_TRUE(near(image.pixelColor(5, top + 1), expected)) << "row " << top + 1;
        EXPECT_TRUE(near(image.pixelColor(5, top + 3), kBackground)) << "gap below row " << top;
    }
    bar.setValue(100);
    EXPECT_EQ(countColor(render(bar, "level_bar_max"), QRect(0, 0, 12, 100), kEmpty, 4), 0);
    // A value below the range is clamped to the minimum, and at the minimum no segment shows the
    // level.
    bar.setValue(-5);
    EXPECT_EQ(bar.getValue(), 0);
    EXPECT_EQ(countColor(render(bar, "level_bar_min"), QRect(0, 0, 12, 100), kLevel, 4), 0);
}

TEST_F(LevelBarTest, SegmentsSpanTheWholeWidthFromTheirFirstToTheirLastRow) {
    bar.setValue(50);
    const QImage image = render(bar, "level_bar_edges");
    for (int top = 0; top < 100; top += 5) {
        const QColor expected = top < 53 ? kEmpty : kLevel;
        // 0 and 11 are the first and last columns of the 12 pixel wide bar, so a margin at either
        // side would fail here.
        for (int column : {0, 11}) {
            EXPECT_TRUE(near(image.pixelColor(column, top), expected)) << "column " << column << ", row " << top;
            EXPECT_TRUE(near(image.pixelColor(column, top + 1), expected))
                << "column " << column << ", row " << top + 1;
            EXPECT_TRUE(near(image.pixelColor(column, top + 2), kBackground))
                << "column " << column << ", row " << top + 2;
        }
    }
    // The last segment's rows are 95 and 96; below it the background.
    EXPECT_TRUE(near(image.pixelColor(11, 96), kLevel));
    EXPECT_TRUE(near(image.pixelColor(11, 99), kBackground));
}

TEST_F(LevelBarTest, DisabledBarDrawsInItsOwnColoursAndStillTakesKeys) {
    bar.setValue(50);
    bar.enableWindow(false);
    const QImage image = render(bar, "level_bar_disabled");
    EXPECT_TRUE(near(image.pixelColor(5, 0), kEmptyDisabled));
    EXPECT_TRUE(near(image.pixelColor(5, 95), kLevelDisabled));
    // The message goes straight to the bar's handle because Qt does not deliver key events to a
    // disabled widget. The single notification counted below comes from this key, which also shows
    // that the earlier setValue sent none.
    sendMessage(bar.handle(), WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(bar.getValue(), 51);
    EXPECT_EQ(parent.notifications().size(), 1u);
}

TEST_F(LevelBarTest, DraggingSetsTheValueUnderTheMouseAndTellsEachMove) {
    // The value is read inside the callback, so the bar must have stored the new value before it
    // notifies the parent. The callback has to be in place before the first move.
    parent.onNotice = [&](const Notice& notice) {
        if (notice.message == WM_NOTIFY) {
            EXPECT_EQ(notice.notifyCode, 256);
            EXPECT_EQ(notice.id, 600u);
            EXPECT_EQ(notice.from, bar.handle());
            notifiedValues.push_back(bar.getValue());
        }
    };
    mousePress(bar, QPoint(5, 50));
    EXPECT_TRUE(bar.isDragging());
    EXPECT_EQ(bar.getValue(), 0) << "the press alone changes nothing";
    EXPECT_TRUE(notifiedValues.empty());

    // Row 40 gives 100 - 40 = 60. Rows above the bar clamp to 100 and rows below it to 0.
    mouseMove(bar, QPoint(5, 40));
    EXPECT_EQ(lastValueNotified(), 60);
    // Beyond the top: the maximum, told again on every move although it stays there.
    mouseMove(bar, QPoint(5, -20));
    mouseMove(bar, QPoint(5, -30));
    EXPECT_EQ(notifiedValues, (std::vector<int32_t>{60, 100, 100}));
    mouseMove(bar, QPoint(5, 160));
    EXPECT_EQ(lastValueNotified(), 0);
    // The release sets and tells a value too: row 90 gives 10. It also ends the drag and gives up
    // the mouse capture.
    mouseRelease(bar, QPoint(5, 90));
    EXPECT_FALSE(bar.isDragging());
    EXPECT_EQ(lastValueNotified(), 10);
    EXPECT_EQ(CWnd::getCapture(), nullptr);
}

TEST_F(LevelBarTest, ReleaseWithoutMovingSetsTheValueThere) {
    // The press leaves the value alone, so the one notification belongs to the release: 100 - 70 =
    // 30.
    mousePress(bar, QPoint(5, 70));
    mouseRelease(bar, QPoint(5, 70));
    EXPECT_EQ(bar.getValue(), 30);
    EXPECT_EQ(parent.notifications().size(), 1u);
}

TEST_F(LevelBarTest, KeysStepTheValue) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int32_t start;
        int32_t expected;
        bool notified;
    };
    // Arrows step by 1, page keys by 10, and Home and End go to the limits. Plus and minus count
    // only from the keypad. The limits differ in what they tell: Up at 100 still notifies, Home at
    // 0 does not. PageDown from 5 would reach -5 and stops at 0.
    const Case cases[] = {
        {Qt::Key_PageUp, {}, 50, 60, true},
        {Qt::Key_PageDown, {}, 50, 40, true},
        {Qt::Key_End, {}, 50, 100, true},
        {Qt::Key_Home, {}, 50, 0, true},
        {Qt::Key_Left, {}, 50, 49, true},
        {Qt::Key_Down, {}, 50, 49, true},
        {Qt::Key_Up, {}, 50, 51, true},
        {Qt::Key_Right, {}, 50, 51, true},
        {Qt::Key_Minus, Qt::KeypadModifier, 50, 49, true},
        {Qt::Key_Plus, Qt::KeypadModifier, 50, 51, true},
        {Qt::Key_Plus, {}, 50, 50, false},
        {Qt::Key_A, {}, 50, 50, false},
        {Qt::Key_Up, {}, 100, 100, true},
        {Qt::Key_Home, {}, 0, 0, false},
        {Qt::Key_PageDown, {}, 5, 0, true},
    };
    for (const Case& c : cases) {
        bar.setValue(c.start);
        // Cleared after the start value is set, so that only what the key causes is counted.
        parent.clear();
        QTest::keyClick(bar.widget(), static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_EQ(bar.getValue(), c.expected) << "key " << std::hex << c.key;
        EXPECT_EQ(parent.notifications().size(), c.notified ? 1u : 0u) << "key " << std::hex << c.key;
    }
}

TEST_F(LevelBarTest, TooltipShowsTheValue) {
    // Declared before the bar that holds a pointer to it, so it is destroyed after the bar.
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.create(&parent));
    VerticalLevelBar volume;
    volume.create(40, 10, 12, 100, &parent, 601, 0, 100, 2, 5, attributes, &tips);
    // The bar has to be a tool of the tooltip before its value changes, as the text is then looked
    // up by the bar. The empty text given here is replaced by the value, first from code and then
    // by the drag, where row 25 gives 75.
    tips.addTool(&volume, L"");
    volume.setValue(42);
    EXPECT_EQ(tips.getText(&volume), L"42");
    mousePress(volume, QPoint(5, 50));
    mouseMove(volume, QPoint(5, 25));
    EXPECT_EQ(tips.getText(&volume), L"75");
    mouseRelease(volume, QPoint(5, 25));
}
