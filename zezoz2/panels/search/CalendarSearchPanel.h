#pragma once

#include <array>
#include <memory>
#include <set>

#include "uikit/Calendar.h"
#include "uikit/ImageButton.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/panels/search/SearchPanel.h"
#include "zezoz2/panels/search/TimeTable.h"

struct TimeTableNotification;

// The playback search by day and time: a month calendar of the recorded days, the chosen day's time table,
// the selected time and buttons to hide, change month, reload and go to a time. It tells the main window
// by WM_NOTIFY (codes below) and is fed through its operations.
class CalendarSearchPanel : public SearchPanel {
public:
    static constexpr uint32_t kControlId = 2304;
    static constexpr uint32_t kCalendarId = 4096;
    static constexpr uint32_t kTimeTableId = 4097;
    static constexpr int32_t kDayChosen = 0x100;
    static constexpr int32_t kTimeSelected = 0x101;
    static constexpr int32_t kReload = 0x102;
    static constexpr int32_t kGoToTime = 0x103;
    static constexpr int32_t kNotFound = 0x104;
    static constexpr uint32_t kHideMessage = 0x506;
    enum Button : uint32_t { kHide = 288, kPreviousMonth, kNextMonth, kReloadButton, kGoToTimeButton };
    // How the last time was chosen.
    enum PlayMode : int32_t { kFirstRecording = 0, kLastRecording = 1, kClick = 2, kTypedTime = 3 };

    CalendarSearchPanel();
    ~CalendarSearchPanel() override;

    void paint(CDC* dc) override;
    void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id) override;
    void clearPreview() override;
    void enableSearch() override;
    void clearResults(bool enableRequest) override;
    Date& getSelectedDate(Date& out) override;
    void selectDate(const Date& date) override;
    void setSelectedTime(const Time& time) override;
    DateTime& getSelectedDateTime(DateTime& out) override;

    void setRecordingCalendar(const std::set<Date>& days, const Date& date);
    DateTime& getLastRecordingDateTime(DateTime& out);
    void clearSelectedTime();
    void onSetupChanged(int32_t groups) override;

    Calendar& calendar() { return _calendar; }
    TimeTable& timeTable() { return _timeTable; }
    ImageButton& button(Button id) { return *_buttons[id - kHide]; }
    PopupMenu& sectionMenu() { return *_sectionMenu; }

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    Time selectedTime;
    int32_t playMode = kClick;

private:
    void createButtons();
    void onCommand(uint32_t id);
    void onTimeTableNotify(const TimeTableNotification& notice);
    // The section to play of several at the moment; none when the operator dismissed the menu.
    std::optional<uint32_t> chooseSection(const std::vector<uint32_t>& sections, const TimeTableNotification& notice);
    void showMonth(int32_t year, int32_t month);
    void paintTexts(CDC& dc);
    void destroyChildren();

    Calendar _calendar;
    TimeTable _timeTable;
    std::unique_ptr<PopupMenu> _sectionMenu;
    std::array<std::unique_ptr<ImageButton>, 5> _buttons;
};

