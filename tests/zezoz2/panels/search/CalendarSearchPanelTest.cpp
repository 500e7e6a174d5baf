// The calendar search panel: the day's choice, the month buttons, the section choice over overlaps and
// its pictures.
#include "fixtures/PanelFixture.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "zezoz2/panels/search/CalendarSearchPanel.h"

using namespace uikit_test;
using namespace platform::ui;

namespace {
const Date kDay(2024, 3, 5);

DateTime at(int h, int m, int s) {
    return DateTime(kDay, Time(h, m, s, 0));
}

class CalendarSearchPanelTest : public PanelTest {
protected:
    CalendarSearchPanel& make(int32_t language = kEnglish) {
        // The old panel goes first, before the language changes and before a new panel with the
        // same control id is created under the same parent.
        _panel.reset();
        useEdition("DIVEZ11", language);
        _panel = std::make_unique<CalendarSearchPanel>();
        _panel->create(0, 0, 720, 272, _parent, CalendarSearchPanel::kControlId);
        _parent->showWindow(SW_SHOW);
        return *_panel;
    }
    // March 2024 with days 5 and 7, day 5 chosen and its slices: sections 3 and 8 overlap on camera 1 from
    // 14:00 to 15:00, section 8 alone until 16:00.
    void fillDay() {
        _panel->setRecordingCalendar({kDay, Date(2024, 3, 7)}, kDay);
        // Section 8 is handed over before section 3 on purpose, so the menu order cannot simply
        // come from the order of the slices. Mask 0x3 puts section 3 on rows 0 and 1; mask 0x1
        // puts section 8 on row 0 alone.
        _panel->timeTable().setTimeSlices({TimeSlice(8, Interval(at(14, 0, 0), at(16, 0, 0)), BitMask32(0x1)),
                                           TimeSlice(3, Interval(at(10, 0, 0), at(15, 0, 0)), BitMask32(0x3))});
        // Choosing the day has blocked day clicks and told the parent. Both effects are undone
        // here, so that a test counts only what it causes itself.
        _panel->calendar().setClickable(true);
        _parent->clear();
    }
    int told(int32_t code) const { return _parent->notificationCount(code); }
    // Gives a point inside a camera's row at the given time. Rows are 13 pixels apart and begin 21
    // below the header; 6 more lands near the middle of the row. Row 1 is thus headerHeight + 21 +
    // 13 + 6 = headerHeight + 40.
    QPoint cell(const Time& time, int row) {
        TimeTable& table = _panel->timeTable();
        return QPoint(table.xOfTime(time), table.headerHeight() + 21 + 13 * row + 6);
    }

    std::unique_ptr<CalendarSearchPanel> _panel;
};
} // namespace

TEST_F(CalendarSearchPanelTest, ADayChosenAsksForItsSlicesAndBlocksDayClicks) {
    CalendarSearchPanel& panel = make();
    EXPECT_TRUE(panel.needsRequest());
    EXPECT_FALSE(panel.button(CalendarSearchPanel::kGoToTimeButton).isWindowEnabled());
    // Passing a day along with the calendar counts as choosing it: the parent is told once without
    // a click, and day clicks are blocked while its slices are awaited.
    panel.setRecordingCalendar({kDay, Date(2024, 3, 7)}, Date(2024, 3, 7));
    EXPECT_FALSE(panel.needsRequest());
    EXPECT_EQ(told(CalendarSearchPanel::kDayChosen), 1);
    EXPECT_FALSE(panel.calendar().isClickable());
    Date date;
    EXPECT_EQ(panel.getSelectedDate(date), Date(2024, 3, 7));
    // Clearing the results lifts the block, so another day can be chosen, but does not make the
    // panel ask for the calendar again.
    panel.clearResults(true);
    EXPECT_FALSE(panel.needsRequest());
    EXPECT_TRUE(panel.button(CalendarSearchPanel::kReloadButton).isWindowEnabled());
    EXPECT_TRUE(panel.calendar().isClickable());
}

TEST_F(CalendarSearchPanelTest, MonthButtonsStopAtJanuary2000AndDecember2030) {
    CalendarSearchPanel& panel = make();
    panel.calendar().showMonth(2000, 2);
    // Starting from February, the first press reaches January 2000 and the other two must change
    // nothing.
    for (int i = 0; i < 3; ++i) sendMessage(panel.handle(), WM_COMMAND, CalendarSearchPanel::kPreviousMonth, 0);
    EXPECT_EQ(panel.calendar().getYear(), 2000);
    EXPECT_EQ(panel.calendar().getMonth(), 1);
    panel.calendar().showMonth(2030, 11);
    for (int i = 0; i < 3; ++i) sendMessage(panel.handle(), WM_COMMAND, CalendarSearchPanel::kNextMonth, 0);
    EXPECT_EQ(panel.calendar().getMonth(), 12);
    EXPECT_EQ(panel.calendar().getYear(), 2030);
    panel.calendar().showMonth(2023, 12);
    // Stepping past December carries into the next year.
    sendMessage(panel.handle(), WM_COMMAND, CalendarSearchPanel::kNextMonth, 0);
    EXPECT_EQ(panel.calendar().getYear(), 2024);
    EXPECT_EQ(panel.calendar().getMonth(), 1);
    sendMessage(panel.handle(), WM_COMMAND, CalendarSearchPanel::kReloadButton, 0);
    sendMessage(panel.handle(), WM_COMMAND, CalendarSearchPanel::kGoToTimeButton, 0);
    EXPECT_EQ(told(CalendarSearchPanel::kReload), 1);
    EXPECT_EQ(told(CalendarSearchPanel::kGoToTime), 1);
}

TEST_F(CalendarSearchPanelTest, OverlapsAskWhichSectionAndDismissingSendsNothing) {
    CalendarSearchPanel& panel = make();
    fillDay();
    std::vector<std::wstring> shown;
    // The answer is set up before the click, because the click is what opens the menu. The entries
    // are running numbers in the order of the section values: "1" is section 3 and "2" is section
    // 8.
    pickMenuItem(_shown, L"2", &shown);
    mouseClick(panel.timeTable(), cell(Time(14, 30, 0, 0), 0));
    pump();
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"1", L"2"}));
    ASSERT_EQ(told(CalendarSearchPanel::kTimeSelected), 1);
    EXPECT_EQ(panel.timeTable().selectedSection, 8u);
    EXPECT_EQ(panel.timeTable().selectedCamera, 0);
    EXPECT_EQ(panel.playMode, CalendarSearchPanel::kClick);
    EXPECT_EQ(panel.selectedTime, panel.timeTable().cursor);
    DateTime moment;
    EXPECT_EQ(panel.getSelectedDateTime(moment).getDate(), kDay);

    _parent->clear();
    // No entry has this text, so the menu closes without a choice and the selection must not be
    // told.
    pickMenuItem(_shown, L"no such item");
    mouseClick(panel.timeTable(), cell(Time(14, 30, 0, 0), 0));
    pump();
    EXPECT_EQ(told(CalendarSearchPanel::kTimeSelected), 0);

    // One section under the pointer: no menu.
    mouseClick(panel.timeTable(), cell(Time(11, 0, 0, 0), 1));
    pump();
    EXPECT_EQ(told(CalendarSearchPanel::kTimeSelected), 1);
    // Row 1 is covered by section 3 alone, so there is nothing to ask.
    EXPECT_EQ(panel.timeTable().selectedSection, 3u);
    EXPECT_EQ(panel.timeTable().selectedCamera, 1);
}

TEST_F(CalendarSearchPanelTest, FirstAndLastRecordingNeverAskAndAnUncoveredTimeIsNotFound) {
    CalendarSearchPanel& panel = make();
    fillDay();
    // Both sections cover the same hours on the same camera, which on a click would raise the
    // menu. Their values are the two ends of the 32-bit range: the first recording takes the
    // lowest, the last takes the highest, and neither value may be treated as "no section".
    panel.timeTable().setTimeSlices({TimeSlice(0, Interval(at(9, 0, 0), at(12, 0, 0)), BitMask32(0x1)),
                                     TimeSlice(0xFFFFFFFFu, Interval(at(9, 0, 0), at(12, 0, 0)), BitMask32(0x1))});
    panel.timeTable().selectFirstRecording();
    EXPECT_EQ(panel.timeTable().selectedSection, 0u);
    EXPECT_EQ(panel.playMode, CalendarSearchPanel::kFirstRecording);
    panel.timeTable().selectLastRecording();
    EXPECT_EQ(panel.timeTable().selectedSection, 0xFFFFFFFFu);
    EXPECT_EQ(panel.playMode, CalendarSearchPanel::kLastRecording);
    EXPECT_EQ(told(CalendarSearchPanel::kTimeSelected), 2);
    // A go-to takes the moment itself: between two recorded spans of one pixel nothing is told.
    panel.timeTable().setTimeSlices({TimeSlice(4, Interval(at(9, 0, 0), at(9, 0, 10)), BitMask32(0x1)),
                                     TimeSlice(4, Interval(at(9, 0, 20), at(9, 0, 30)), BitMask32(0x1))});
    panel.timeTable().selectTime(Time(9, 0, 15, 0));
    EXPECT_EQ(told(CalendarSearchPanel::kTimeSelected), 2);
    // 9:00:05 lies inside the first span, so this one is told and brings the count to 3.
    panel.timeTable().selectTime(Time(9, 0, 5, 0));
    EXPECT_EQ(panel.playMode, CalendarSearchPanel::kTypedTime);
    EXPECT_EQ(panel.timeTable().selectedSection, 4u);
    // A selection the table tells on a moment no section holds is not found.
    TimeTableNotification notice;
    // The header carries the table's own handle, id and code, as a notice from the table itself
    // would.
    notice.hdr = NMHDR{panel.timeTable().handle(), CalendarSearchPanel::kTimeTableId, TimeTable::kSelected};
    notice.action = TimeTable::kActionGoToTime;
    notice.time = Time(9, 0, 15, 0);
    // Sent by hand because selectTime tells nothing for such a moment, as shown above. sendMessage
    // returns only after the panel has handled it, so the notice may live on the stack.
    sendMessage(panel.handle(), WM_NOTIFY, CalendarSearchPanel::kTimeTableId, reinterpret_cast<LPARAM>(&notice));
    EXPECT_EQ(told(CalendarSearchPanel::kNotFound), 1);
    // Still 3: a moment that is not found must not be passed on as a selection too.
    EXPECT_EQ(told(CalendarSearchPanel::kTimeSelected), 3);
}

TEST_F(CalendarSearchPanelTest, Pictures) {
    for (int32_t language : {kEnglish, kKorean}) {
        CalendarSearchPanel& panel = make(language);
        fillDay();
        const std::string suffix = language == kEnglish ? "en" : "ko";
        // The answer also names the picture taken of the open menu. Entry "1" is section 3, the
        // lower of the two values.
        pickMenuItem(_shown, L"1", nullptr, "section_menu_" + suffix);
        mouseClick(panel.timeTable(), cell(Time(14, 30, 0, 0), 0));
        pump();
        png(panel, "calendar_search_zoom0_" + suffix);
        panel.timeTable().setZoom(4);
        png(panel, "calendar_search_zoom4_" + suffix);
        // Checked after the zoom, so changing the scale must not lose the chosen section.
        EXPECT_EQ(panel.timeTable().selectedSection, 3u);
    }
}
