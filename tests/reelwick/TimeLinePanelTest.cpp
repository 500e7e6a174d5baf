/*
 * Tests the panel that joins calendar, month buttons, section menu and timeline bar, seen from its
 * parent window. The fixture creates the panel in a parent that records notifications and picked
 * dates, and fills its bar with two recorded days. The tests then drive it by direct calls, window
 * messages or mouse clicks and check the panel's state and what reached the parent. What the panel
 * posts arrives only after pumping, and a menu's answer has to be queued before the menu opens.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <memory>
#include <vector>

#include "ControlTestSupport.h"
#include "reelwick/TimeLinePanel.h"
#include "support/ui/PumpUntil.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
DateTime at(int day, int hour, int minute) {
    return DateTime(2024, 3, day, hour, minute, 0, 0);
}

class TimeLinePanelTest : public ::testing::Test {
protected:
    // The window classes come first, since the panel's windows are created from them. The panel
    // starts without a size and gets it from moveWindow.
    void SetUp() override {
        registerClasses();
        TimeLinePanel::registerButtonClass();
        LnfAttributes look;
        look.colors[1] = 0xFF000000;
        panel.create(0, 0, 0, 0, &parent, TimeLinePanel::kPanelId, look);
        panel.moveWindow(CRect(0, 0, 900, 160));
        panel.bar()->setCameraCount(4);
        // Sections 1, 2 and 4 lie on a camera each and share 10:30 to 10:45; at 9:20 there is
        // section 1 alone. The next day's section 5 covers all four cameras, mask 0xF.
        panel.bar()->addDayList(Date(2024, 3, 5), {{1, Interval(at(5, 9, 0), at(5, 11, 0)), BitMask32(0x1)},
                                                   {2, Interval(at(5, 10, 0), at(5, 12, 0)), BitMask32(0x2)},
                                                   {4, Interval(at(5, 10, 30), at(5, 10, 45)), BitMask32(0x4)}});
        panel.bar()->addDayList(Date(2024, 3, 6), {{5, Interval(at(6, 8, 0), at(6, 9, 0)), BitMask32(0xF)}});
    }
    // Chooses the menu's item at the position from inside its loop (none: dismisses it), after a picture.
    void answerMenu(int position, const std::string& picture) {
        // chooseSection does not return until its menu is done, so this is called before it: the
        // timer fires inside the menu's loop.
        QTimer::singleShot(0, [this, position, picture] {
            PopupMenu& menu = *panel.menu();
            // With no menu open there is nothing to answer, and shownItems keeps its former
            // content.
            if (!menu.getSafeHwnd()) return;
            shownItems.clear();
            for (int i = 0; i < menu.getItemCount(); ++i) shownItems.push_back(menu.findItem(i, true)->text);
            render(menu, picture);
            if (position < 0) {
                // A click outside the menu dismisses it without a choice.
                mouseClick(menu, QPoint(-1, -1), Qt::RightButton);
            } else {
                const CPoint centre = menu.findItem(position, true)->rect().centerPoint();
                mouseClick(menu, QPoint(centre.x, centre.y));
            }
        });
    }

    // Takes the picked dates the panel posts.
    class DateParent : public Parent {
    public:
        using Parent::Parent;
        LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override {
            if (message == TimeLinePanel::WM_DATE_SELECTED) {
                // The message carries a Date in a cell that the receiver takes over; the
                // unique_ptr frees it. A cell without a date is noted as an empty Date, so the
                // comparison in the test fails instead of the handler crashing.
                const std::unique_ptr<Date> date = takeCell<Date>(lParam);
                picked.push_back(date ? *date : Date());
                return 0;
            }
            return Parent::windowProc(message, wParam, lParam);
        }
        std::vector<Date> picked;
    };

    // Declared before the panel and so destroyed after it, as the panel is created with a pointer
    // to it.
    DateParent parent{900, 200};
    TimeLinePanel panel;
    std::vector<std::wstring> shownItems;
};
} // namespace

TEST_F(TimeLinePanelTest, RecordedDaysSelectTheDayAndTellTheParent) {
    panel.setRecordingDays({Date(2024, 3, 5), Date(2024, 3, 6)}, Date(2024, 3, 5));
    EXPECT_EQ(parent.notificationCount(TimeLinePanel::kDayPicked), 1);
    EXPECT_EQ(parent.notifications().back().id, TimeLinePanel::kPanelId);
    EXPECT_EQ(panel.monthLabel(), L"2024-03");
    panel.setCurrentTime(at(5, 10, 35));
    const QImage shown = render(parent, "timeline_panel");
    // The red current-time line may stand in either of two columns, x 550 or x 540.
    EXPECT_TRUE(near(shown.pixelColor(140 + 40 + 370, 100), QColor(255, 0, 0), 40) ||
                near(shown.pixelColor(140 + 40 + 360, 100), QColor(255, 0, 0), 40));
    EXPECT_GT(countColor(shown, QRect(40, 0, 60, 21), QColor(0xA9, 0xA9, 0xA9), 40), 0) << "the month label";
    EXPECT_GT(countColor(shown, QRect(0, 21, 20, 21), QColor(0xFF, 0x45, 0x00), 60), 0) << "Sunday's letter";

    // Another day's time moves the calendar without a new request.
    panel.setCurrentTime(at(6, 8, 30));
    EXPECT_EQ(panel.calendar()->getSelectedDate(), Date(2024, 3, 6));
    EXPECT_EQ(parent.notificationCount(TimeLinePanel::kDayPicked), 1);
    // A time that did not convert moves nothing.
    panel.setCurrentTime(DateTime());
    // The empty time is ignored, so the panel keeps the 08:30 set before.
    EXPECT_EQ(panel.currentTime(), at(6, 8, 30));
}

TEST_F(TimeLinePanelTest, MonthButtonsStopAtJanuary2000AndDecember2030) {
    struct Case {
        int year, month;
        uint32_t button;
        int expectedYear, expectedMonth;
    };
    // Button 288 goes a month back, 289 a month on. The cases try both limits, the step onto each
    // limit, and the turn of the year in both directions.
    for (const Case& c : {Case{2000, 1, 288, 2000, 1}, Case{2000, 2, 288, 2000, 1}, Case{2024, 1, 288, 2023, 12},
                          Case{2030, 12, 289, 2030, 12}, Case{2030, 11, 289, 2030, 12}, Case{2023, 12, 289, 2024, 1}}) {
        panel.calendar()->showMonth(c.year, c.month);
        // The command is sent as a button click would send it, with the button's ID in the low
        // word and BN_CLICKED in the high word.
        sendMessage(panel.handle(), WM_COMMAND, makeWParam(static_cast<uint16_t>(c.button), BN_CLICKED), 0);
        EXPECT_EQ(panel.calendar()->getYear(), c.expectedYear) << c.year << "-" << c.month << " " << c.button;
        EXPECT_EQ(panel.calendar()->getMonth(), c.expectedMonth) << c.year << "-" << c.month << " " << c.button;
    }
    panel.calendar()->showMonth(2024, 3);
    const CRect next = parent.childRect(*panel.nextMonth());
    EXPECT_EQ(next, CRect(121, 0, 135, 21));
    mouseClick(*panel.nextMonth(), QPoint(5, 5));
    pump();
    EXPECT_EQ(panel.monthLabel(), L"2024-04");
    render(parent, "timeline_panel_april");
}

TEST_F(TimeLinePanelTest, OneSectionIsTakenAtOnceAndSeveralAreChosenFromTheMenu) {
    int32_t choice = 0;
    // choice is a position in the list, selectedSection the ID found there: position 0 holds
    // section 7.
    panel.chooseSection(10, 50, {7}, choice);
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(panel.selectedSection(), 7);

    answerMenu(1, "section_menu");
    panel.chooseSection(10, 50, {1, 2, 0xFFFFFFFFu}, choice);
    // The items show positions counted from 1, not IDs, so the section 0xFFFFFFFF reads "3".
    EXPECT_EQ(shownItems, (std::vector<std::wstring>{L"1", L"2", L"3"}));
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(panel.selectedSection(), 2);

    answerMenu(2, "section_menu_last");
    panel.chooseSection(10, 50, {1, 2, 0xFFFFFFFFu}, choice);
    // The selected section is wider than 32 bits, which keeps 4294967295 apart from the -1 that
    // means none.
    EXPECT_EQ(panel.selectedSection(), 0xFFFFFFFFll) << "the highest id is a section like any other";

    answerMenu(-1, "section_menu_dismissed");
    panel.chooseSection(10, 50, {1, 2}, choice);
    EXPECT_LT(choice, 0);
    // Dismissing the menu also drops the section selected before.
    EXPECT_EQ(panel.selectedSection(), -1);
}

TEST_F(TimeLinePanelTest, ATimePickedOnTheBarReachesTheParent) {
    panel.setCurrentTime(at(5, 9, 30));
    // The first 40 pixels of the bar are row labels, so the plot's middle is counted from there.
    // Sixty pixels to its left at 10 seconds a pixel is ten minutes, which turns 9:30 into 9:20.
    const int32_t middle = 40 + (panel.bar()->getClientRect().width() - 40) / 2;
    mouseDoubleClick(*panel.bar(), QPoint(middle - 60, 100));
    pump();
    EXPECT_EQ(parent.notificationCount(TimeLinePanel::kTimePicked), 1);
    EXPECT_EQ(panel.currentTime(), at(5, 9, 20));
    EXPECT_EQ(panel.selectedSection(), 1);
}

TEST_F(TimeLinePanelTest, APickedDateReachesTheParentInACell) {
    panel.dateSelected(Date(2024, 3, 7));
    // The date is posted rather than sent, so it arrives while the test pumps.
    ASSERT_TRUE(pumpUntil([&] { return !parent.picked.empty(); }));
    EXPECT_EQ(parent.picked, std::vector<Date>{Date(2024, 3, 7)});
}
