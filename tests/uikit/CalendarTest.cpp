/*
 * Drives a Calendar inside a recording parent window with simulated mouse input. The fixture
 * creates the control with known colours, and its helpers find a cell by the day it shows, since a
 * day's position changes with the month. The tests follow a date from the recorded days through
 * the enabled cells and the click to the selection, and count the notifications that reach the
 * parent.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "uikit/Calendar.h"

using namespace uikit_test;

namespace {
// The same colours as in dayLook(), written as decimals: 0xFFF7941D is 247, 148, 29.
const QColor kDisabledFill(30, 30, 30);
const QColor kCheckedFill(247, 148, 29);
const QColor kEnabledFill(49, 49, 57);

// The button looks: faces 0 normal, 1 hover, 2 checked, 3 disabled.
LnfAttributes dayLook() {
    LnfAttributes look;
    // Each row of four follows the state order, so a disabled day uses keys 3, 7 and 11.
    look.colors = {{0, 0xFF313139}, {1, 0xFF313139}, {2, 0xFFF7941D}, {3, 0xFF1E1E1E},
                   {4, 0xFF313139}, {5, 0xFF313139}, {6, 0xFFF7941D}, {7, 0xFF313139},
                   {8, 0xFFE7E7E8}, {9, 0xFFE7E7E8}, {10, 0xFFE7E7E8}, {11, 0xFF898989}};
    return look;
}

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClasses();
        LnfAttributes look;
        look.colors[0] = 0xFF313139;
        calendar.create(0, 0, 140, 118, &parent, 4097, look, dayLook(), dayLook(), dayLook());
    }
    // The cells' days, 0 for blank ones.
    std::vector<int> days() const {
        std::vector<int> out;
        for (int i = 0; i < Calendar::kCells; ++i) out.push_back(calendar.dayButton(i)->getDay());
        return out;
    }
    int blanks() const {
        int n = 0;
        // The comparison counts as 1 or 0, so the sum is the number of blank cells.
        for (int day : days()) n += day == 0;
        return n;
    }
    // Throws when the shown month lacks the day, which fails the test instead of pressing a wrong
    // cell. Blank cells have day 0, so asking for 0 would give the first of them.
    CalendarDayButton& cellOf(int day) {
        for (int i = 0; i < Calendar::kCells; ++i) {
            if (calendar.dayButton(i)->getDay() == day) return *calendar.dayButton(i);
        }
        throw std::runtime_error("no such day");
    }
    void press(int day) {
        mousePress(cellOf(day), QPoint(5, 5));
        mouseRelease(cellOf(day), QPoint(5, 5));
        // Delivers what the click has left in the message queue before the test looks at the
        // outcome.
        pump();
    }

    // Declared before the calendar, so it is destroyed after it and outlives its child window.
    Parent parent{200, 160};
    Calendar calendar;
};
} // namespace

TEST_F(CalendarTest, MonthsAreLaidOutSundayFirst) {
    struct Case {
        // firstCell is the weekday of the 1st, with Sunday as 0, and blankCells is 42 less the
        // days of the month. February 2024 begins on a Thursday and has 29 days: cell 4 and 13
        // blanks.
        int year, month, firstCell, blankCells;
    };
    // January 2022 begins on a Saturday and needs six rows; February 2015 begins on a Sunday and fills
    // exactly four rows.
    for (const Case& c : {Case{2022, 1, 6, 11}, Case{2015, 2, 0, 14}, Case{2024, 2, 4, 13}, Case{2030, 12, 0, 11}}) {
        calendar.showMonth(c.year, c.month);
        EXPECT_EQ(calendar.dayButton(c.firstCell)->getDay(), 1) << c.year << "-" << c.month;
        EXPECT_EQ(blanks(), c.blankCells) << c.year << "-" << c.month;
    }
    // Years and months out of range are not corrected to a near one: every cell goes blank and
    // disabled.
    for (const auto& [year, month] : {std::pair{1999, 12}, std::pair{3000, 1}, std::pair{2024, 13}, std::pair{2024, 0}}) {
        calendar.showMonth(year, month);
        EXPECT_EQ(blanks(), Calendar::kCells) << year << "-" << month;
        for (int i = 0; i < Calendar::kCells; ++i) EXPECT_FALSE(calendar.dayButton(i)->isWindowEnabled());
    }
}

TEST_F(CalendarTest, OnlyRecordedDaysAreEnabledAndAClickSelectsAndTells) {
    calendar.setRecordedDays({Date(2024, 3, 5), Date(2024, 3, 7)}, Date(2024, 3, 7));
    EXPECT_EQ(calendar.getYear(), 2024);
    EXPECT_EQ(calendar.getMonth(), 3);
    // Passing a recorded day as the selection already notifies the parent once, without a click.
    EXPECT_EQ(parent.notificationCount(Calendar::kDayPicked), 1);
    EXPECT_TRUE(cellOf(7).isChecked());
    EXPECT_TRUE(cellOf(5).isWindowEnabled());
    EXPECT_FALSE(cellOf(6).isWindowEnabled());
    const QImage shown = render(parent, "calendar_march_2024");
    // Two pixels in from the corner lies on the face, inside the border and away from the digits.
    EXPECT_TRUE(near(shown.pixelColor(parent.childRect(cellOf(7)).left + 2, parent.childRect(cellOf(7)).top + 2),
                     kCheckedFill));

    press(5);
    EXPECT_EQ(calendar.getSelectedDate(), Date(2024, 3, 5));
    // One from setRecordedDays() and one from the click.
    EXPECT_EQ(parent.notificationCount(Calendar::kDayPicked), 2);
    EXPECT_TRUE(cellOf(5).isChecked());
    EXPECT_FALSE(cellOf(7).isChecked());

    // The checked day and a day without recordings send nothing.
    press(5);
    press(6);
    EXPECT_EQ(parent.notificationCount(Calendar::kDayPicked), 2);
    EXPECT_EQ(calendar.getSelectedDate(), Date(2024, 3, 5));
}

TEST_F(CalendarTest, SelectingADayWithoutRecordingsShowsItsMonthAndSendsNothing) {
    // An empty date selects nothing, so the parent hears nothing, although a day is recorded.
    calendar.setRecordedDays({Date(2024, 3, 5)}, Date());
    EXPECT_EQ(parent.notificationCount(Calendar::kDayPicked), 0);
    calendar.selectDate(Date(2024, 4, 9));
    EXPECT_EQ(calendar.getMonth(), 4);
    EXPECT_EQ(parent.notificationCount(Calendar::kDayPicked), 0);
    for (int i = 0; i < Calendar::kCells; ++i) EXPECT_FALSE(calendar.dayButton(i)->isChecked());
}

TEST_F(CalendarTest, WhileNotClickableAPressChangesNeitherSelectionNorCheck) {
    calendar.setRecordedDays({Date(2024, 3, 5), Date(2024, 3, 7)}, Date(2024, 3, 7));
    calendar.setClickable(false);
    press(5);
    EXPECT_EQ(calendar.getSelectedDate(), Date(2024, 3, 7));
    // The one notification comes from setRecordedDays(), before clicks were turned off.
    EXPECT_EQ(parent.notificationCount(Calendar::kDayPicked), 1);
    EXPECT_TRUE(cellOf(7).isChecked());
    EXPECT_FALSE(cellOf(5).isChecked());

    // clear() also makes the calendar clickable again. The month stays laid out, or cellOf(5)
    // below would throw.
    calendar.clear();
    EXPECT_TRUE(calendar.isClickable());
    EXPECT_EQ(calendar.getSelectedDate(), Date());
    EXPECT_FALSE(cellOf(5).isWindowEnabled());
}
