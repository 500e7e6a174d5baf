/*
 * Runs a popup menu through its own blocking loop and checks what it returns, how it is laid out
 * and how it scrolls. trackPopup does not return until the menu closes, so track queues the test's
 * actions first and they run from inside that loop. Whatever the actions measure is stored in
 * variables captured by reference and is mostly checked after the menu has gone. The result is the
 * position of the chosen item, or -1 when the menu closes without a choice. The actions must
 * therefore end by closing the menu, or the watchdog does so and fails the test.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "ControlTestSupport.h"
#include "platform/ui/Activation.h"
#include "uikit/PopupMenu.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
LnfAttributes menuAttributes() {
    LnfAttributes attributes;
    // Each index has its own colour, so a sampled pixel tells which entry was used. Index 8 is the
    // grey 0x80 that the scrolling test looks for.
    attributes.colors = {{0, 0xFF202020u}, {1, 0xFF2060C0u}, {2, 0xFF404040u},
                         {3, 0xFF505050u}, {4, 0xFF80A0FFu}, {5, 0xFF606060u},
                         {6, 0xFFE0E0E0u}, {7, 0xFFFFFFFFu}, {8, 0xFF808080u}};
    return attributes;
}

class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override { registerClasses(); }
    void fill(int count) {
        for (int i = 0; i < count; ++i) {
            const std::wstring text = L"Item " + std::to_wstring(i);
            // Ids start at 100 while positions start at 0, so a test can tell which of the two the
            // menu returns.
            menu.appendItem(text.c_str(), 100 + i);
        }
    }
    // Runs the menu with the actions done from inside its loop.
    int32_t track(int x, int y, int alignment, bool allowScroll, std::function<void()> actions) {
        // A zero delay only queues the actions; they run when trackPopup starts handling events.
        // If no menu is open by then they are dropped, since they would act on a window that does
        // not exist.
        QTimer::singleShot(0, [this, actions] {
            if (menu.getSafeHwnd()) {
                actions();
            }
        });
        // A menu the actions failed to close is cancelled, so that the test ends.
        QTimer watchdog;
        // The timer is a local, so it ends with this call and cannot fire into a menu that a later
        // call shows. After three seconds it records a failure and right-clicks just outside the
        // menu, which cancels it.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            if (menu.getSafeHwnd()) {
                ADD_FAILURE() << "the menu stayed open";
                mouseClick(menu, QPoint(-1, -1), Qt::RightButton);
            }
        });
        watchdog.start(3000);
        return menu.trackPopup(x, y, alignment, allowScroll);
    }
    CRect windowRect() const { return menu.getWindowRect(); }
    CPoint centreOf(int index) {
        // With true the first argument is a position, with false it is an item's id. The rectangle
        // is read on each call, because scrolling moves the items.
        const CRect r = menu.findItem(index, true)->rect();
        return r.centerPoint();
    }
    void move(CPoint p) { mouseMove(menu, QPoint(p.x, p.y)); }
    // A key through the menu's window, to the widget that holds the keyboard there.
    void key(Qt::Key key) { QTest::keyClick(menu.widget()->windowHandle(), key); }
    void click(CPoint p, Qt::MouseButton button = Qt::LeftButton) {
        mouseClick(menu, QPoint(p.x, p.y), button);
    }

    PopupMenu menu{menuAttributes()};
};
} // namespace

TEST_F(PopupMenuTest, EmptyMenuAnswersAtOnce) {
    // Called directly and not through track: there is nothing to show, so the call has to return
    // without waiting for any input.
    EXPECT_EQ(menu.trackPopup(10, 10, 0x11, false), -1);
}

TEST_F(PopupMenuTest, ChoosesTheClickedItem) {
    fill(4);
    menu.findItem(102, false)->flags = PopupMenuItem::kEmphasis | PopupMenuItem::kNotChoosable;
    int32_t nested = 0;
    const int32_t chosen = track(50, 40, 0x11, false, [&] {
        // The second call comes from inside the first one's loop. It has to return at once and
        // leave the open menu usable, as the steps that follow show.
        nested = menu.trackPopup(0, 0, 0, false);
        move(centreOf(1));
        render(menu, "popup_menu_highlighted");
        click(centreOf(3));
    });
    EXPECT_EQ(nested, -1) << "a menu that is shown does not show again";
    // The last of four items has id 103, so 3 proves that the position is returned.
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(menu.getSafeHwnd(), 0u);
    EXPECT_EQ(CWnd::getCapture(), nullptr);
}

TEST_F(PopupMenuTest, ADisabledItemKeepsTheMenuOpen) {
    fill(3);
    menu.findItem(0, true)->flags = PopupMenuItem::kDisabled;
    bool openAfterClick = false;
    const int32_t chosen = track(50, 40, 0x11, false, [&] {
        click(centreOf(0));
        // Read while the loop still runs; after track returns the menu is closed in any case.
        openAfterClick = menu.isWindowVisible();
        render(menu, "popup_menu_disabled_items");
        click(centreOf(2));
    });
    EXPECT_TRUE(openAfterClick);
    EXPECT_EQ(chosen, 2);
}

// The entry in force (emphasis, not choosable) and Escape close the menu without a choice; other keys do not.
TEST_F(PopupMenuTest, TheEntryInForceAndEscapeCloseWithoutAChoice) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"the entry in force", [this] { click(centreOf(1)); }},
        {"Escape over an item",
         [this] {
             // An item is highlighted first, so that -1 shows Escape dropping the highlight and
             // not merely finding nothing to choose.
             move(centreOf(2));
             key(Qt::Key_Down);
             key(Qt::Key_Return);
             EXPECT_TRUE(menu.isWindowVisible()) << "only Escape closes";
             key(Qt::Key_Escape);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one menu. Without this the second fill would append three more items
        // with the same ids.
        menu.removeAllItems();
        fill(3);
        menu.findItem(1, true)->flags = PopupMenuItem::kEmphasis | PopupMenuItem::kNotChoosable;
        EXPECT_EQ(track(50, 40, 0x11, false, c.act), -1);
        EXPECT_EQ(menu.getSafeHwnd(), 0u);
        EXPECT_EQ(CWnd::getCapture(), nullptr);
    }
}

TEST_F(PopupMenuTest, RightClickOrClickOutsideCancels) {
    fill(3);
    EXPECT_EQ(track(50, 40, 0x11, false, [&] { click(centreOf(1), Qt::RightButton); }), -1);
    EXPECT_EQ(track(50, 40, 0x11, false,
                    [&] {
                        // Item 1 is highlighted before the click outside, so a menu that returned
                        // its highlight would give 1 and not -1.
                        move(centreOf(1));
                        click(CPoint(-30, -30));
                    }),
              -1);
}

TEST_F(PopupMenuTest, LayoutWidthsAndHeights) {
    // Eleven items are one more than the ten rows a scrolling menu shows, so the same content is
    // laid out both with and without bands.
    fill(11);
    menu.findItem(4, true)->flags = PopupMenuItem::kSeparator;
    CRect unscrolled;
    CRect scrolled;
    int32_t widthOfItems = 0;
    int32_t endOfLayout = 0;
    track(50, 40, 0x11, false, [&] {
        unscrolled = windowRect();
        widthOfItems = menu.findItem(0, true)->width;
        EXPECT_FALSE(menu.isScrolling());
        render(menu, "popup_menu_eleven");
        click(CPoint(-5, -5));
    });
    track(50, 40, 0x11, true, [&] {
        scrolled = windowRect();
        EXPECT_TRUE(menu.isScrolling());
        const PopupMenuItem& tenth = *menu.findItem(9, true);
        // The tenth item is the last one in view while scrolling, so its bottom edge plus one
        // pixel of spacing ends the visible rows.
        endOfLayout = tenth.y + tenth.height + 1;
        EXPECT_EQ(menu.getUpBand(), CRect(0, 0, scrolled.width(), 20));
        // The down band is 20 pixels high but starts 40 above the bottom edge, so it does not
        // touch the window's lower end.
        EXPECT_EQ(menu.getDownBand(), CRect(CPoint(0, scrolled.height() - 40), CSize(scrolled.width(), 20)));
        render(menu, "popup_menu_scrolling");
        click(CPoint(-5, -5));
    });
    // These are read after the scrolling run, so the positions are those of the scrolling layout;
    // the heights serve for both runs.
    const PopupMenuItem& first = *menu.findItem(0, true);
    const PopupMenuItem& separator = *menu.findItem(4, true);
    EXPECT_EQ(separator.height, 5);
    EXPECT_EQ(unscrolled.width(), widthOfItems + 2);
    EXPECT_EQ(scrolled.height(), endOfLayout + 40);
    // 20 pixels of up band and one of spacing.
    EXPECT_EQ(first.y, 21);
    // Every row of eleven shown: 10 items of the same height, a separator, spacing of one.
    EXPECT_EQ(unscrolled.height(), 1 + 10 * (first.height + 1) + 5);

    menu.setMinimumWidth(300);
    track(50, 40, 0x11, false, [&] {
        // One pixel on each side stays free: 300 - 2 = 298.
        EXPECT_EQ(windowRect().width(), 300);
        // The items span the widened menu, so that a highlighted row is as wide as the menu.
        EXPECT_EQ(menu.findItem(0, true)->width, 298);
        click(CPoint(-5, -5));
    });
}

TEST_F(PopupMenuTest, PlacedByAlignmentAndPushedBackInsideTheMonitor) {
    fill(3);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    CSize size;
    // The size depends on the font, so it is measured in a first run and the expected corners are
    // computed from it.
    track(0, 0, 0, false, [&] {
        size = windowRect().size();
        click(CPoint(-5, -5));
    });
    struct Case {
        int x;
        int y;
        int alignment;
        CPoint expected;
    };
    // The low digit of the alignment places x and the high digit places y: 1 puts the left or top
    // edge at the point, 2 the right or bottom edge, 3 the centre. For a menu of 80 by 60, 0x33 at
    // (100, 100) gives (60, 70). QRect::right() is the last pixel inside, hence the + 1 for the
    // monitor's edge. The last case shows that a point left of and above the monitor is kept as it
    // is.
    const Case cases[] = {
        {100, 100, 0x11, CPoint(100, 100)},
        {100, 100, 0x12, CPoint(100 - size.cx, 100)},
        {100, 100, 0x21, CPoint(100, 100 - size.cy)},
        {100, 100, 0x33, CPoint(100 - size.cx / 2, 100 - size.cy / 2)},
        {screen.right() - 5, screen.bottom() - 5, 0x11,
         CPoint(screen.right() + 1 - size.cx, screen.bottom() + 1 - size.cy)},
        {-40, -30, 0x11, CPoint(-40, -30)},
    };
    for (const Case& c : cases) {
        CPoint at;
        track(c.x, c.y, c.alignment, false, [&] {
            at = windowRect().topLeft();
            click(CPoint(-500, -500));
        });
        // std::hex comes after the coordinates, so only the alignment is printed in hexadecimal.
        EXPECT_EQ(at, c.expected) << c.x << "," << c.y << " alignment " << std::hex << c.alignment;
    }
}

TEST_F(PopupMenuTest, RestingOnTheDownBandScrollsToTheEnd) {
    fill(15);
    int32_t firstVisible = -1;
    QColor downGlyphArea;
    const int32_t chosen = track(50, 40, 0x11, true, [&] {
        const CRect down = menu.getDownBand();
        move(down.centerPoint());
        // The test stands in for the clock: one timer message per 100 ms.
        for (int tick = 0; tick < 8; ++tick) {
            sendMessage(menu.handle(), WM_TIMER, PopupMenu::kScrollTimer, 0);
        }
        firstVisible = menu.getFirstVisible();
        const QImage image = render(menu, "popup_menu_scrolled_to_end");
        downGlyphArea = image.pixelColor(down.left + 1, down.top + 5);
        // The centre is asked for again after scrolling; item 14 was out of view when the menu
        // opened.
        move(centreOf(14));
        click(centreOf(14));
    });
    EXPECT_EQ(firstVisible, 5);
    EXPECT_TRUE(near(downGlyphArea, QColor(0x80, 0x80, 0x80))) << "the band at its end is drawn in colour 8";
    EXPECT_EQ(chosen, 14);
}

TEST_F(PopupMenuTest, PressOnTheUpBandScrollsBackOneItem) {
    fill(12);
    std::vector<int32_t> seen;
    track(50, 40, 0x11, true, [&] {
        click(menu.getDownBand().centerPoint());
        seen.push_back(menu.getFirstVisible());
        click(menu.getDownBand().centerPoint());
        seen.push_back(menu.getFirstVisible());
        click(menu.getDownBand().centerPoint());
        seen.push_back(menu.getFirstVisible());
        click(menu.getUpBand().centerPoint());
        seen.push_back(menu.getFirstVisible());
        click(CPoint(-5, -5));
    });
    // Twelve items leave two steps: the third press on the down band changes nothing, and the
    // press on the up band goes back from 2 to 1.
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 2, 1}));
}

TEST_F(PopupMenuTest, LosingTheFocusClosesWithTheHighlightedItem) {
    fill(3);
    Parent other;
    const int32_t chosen = track(50, 40, 0x11, false, [&] {
        // Lets the events of opening the menu be handled before the activation moves away.
        pump(10);
        move(centreOf(1));
        setActiveWindow(other);
        pump(10);
    });
    // Unlike a click outside, which gives -1, losing the activation returns the highlighted
    // position.
    EXPECT_EQ(chosen, 1);
}

// Shown again under a mouse that has not moved since it chose: the press alone chooses again.
TEST_F(PopupMenuTest, APressWhereTheMouseRestsChoosesTheItemThere) {
    fill(3);
    EXPECT_EQ(track(50, 40, 0x11, false, [&] { click(centreOf(1)); }), 1);
    EXPECT_EQ(track(50, 40, 0x11, false, [&] { click(centreOf(1)); }), 1);
}
