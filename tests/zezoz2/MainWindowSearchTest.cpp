// The real application's main window with its calendar search panel: made hidden at start, placed by the
// layout above the bottom band, and pictured open with a day's recordings.
#include <gtest/gtest.h>

#include "fixtures/ProgramFixture.h"
#include "appdata/Authorizer.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "zezoz2/panels/search/CalendarSearchPanel.h"
#include "zezoz2/MainWindowLayout.h"
#include "zezoz2/ProgramState.h"
#include "zezoz2/Zezoz2App.h"
#include "zezoz2/Zezoz2Dlg.h"

namespace {
class MainWindowSearchTest : public ProgramFixture {};
} // namespace

TEST_F(MainWindowSearchTest, TheCalendarPanelWaitsHiddenAtItsLayout) {
    // The authorizer is shared by the whole process. A user left from an earlier test would
    // satisfy the condition below before this test's own login.
    Authorizer::getInstance()->user() = User();
    _driver.reset();
    _driver.login(ModalDriver::typeAndOk(L"Administrator", L""));
    _driver.finally([] { return !Authorizer::getInstance()->user().getName().empty(); }, [this] {
        Zezoz2Dlg& window = *ProgramState::mainWindow();
        CalendarSearchPanel* panel = window.calendarPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isWindowVisible());
        EXPECT_EQ(panel->getDlgCtrlID(), CalendarSearchPanel::kControlId);
        const CRect client = window.getClientRect();
        // Computes the place from the same inputs the window has, its client size and the two side
        // panels' state, so the check does not depend on the size of the screen.
        const CRect expected = zezoz2::MainWindowLayout::searchPanelRect(
            *OemIdentifier::getInstance()->getLnf(), 210, CSize(client.width(), client.height()),
            {window.isLeftPanelShown(), window.isRightPanelShown()});
        EXPECT_EQ(window.childRect(*panel), expected);
        // The comparison above would follow any change in the layout function; this fixed height
        // would not.
        EXPECT_EQ(expected.height(), 272);
        const Date day(2024, 3, 5);
        panel->bringToTop();
        panel->setRecordingCalendar({day, Date(2024, 3, 7)}, day);
        // The two recordings overlap between 14:00 and 15:00 and have different masks, so the
        // picture shows both a shared hour and differing rows.
        panel->timeTable().setTimeSlices(
            {TimeSlice(1, Interval(DateTime(day, Time(9, 0, 0, 0)), DateTime(day, Time(15, 0, 0, 0))), BitMask32(0xF)),
             TimeSlice(2, Interval(DateTime(day, Time(14, 0, 0, 0)), DateTime(day, Time(18, 0, 0, 0))), BitMask32(0x1))});
        // Needs the slices set just before, since it picks from them.
        panel->timeTable().selectLastRecording();
        EXPECT_TRUE(panel->isWindowVisible());
        EXPECT_TRUE(renderToPng(window, pngPath("MainWindow-calendar-search")));
        closeMainWindow();
    });
    EXPECT_EQ(runProgram({}), Zezoz2App::kExitClosed);
}
