#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "reelwick/ITimelineBarListener.h"
#include "reelwick/TimelineBar.h"
#include "uikit/Calendar.h"
#include "uikit/ImageButton.h"
#include "uikit/PaintableWnd.h"
#include "uikit/PopupMenu.h"

// The strip under the viewer: a month calendar with its month header on the left, the timeline bar on
// the right. It passes days and times between them and its parent, which it tells a picked day
// (kDayPicked) and a picked time (kTimePicked); where sections overlap the user chooses one from a menu.
// Colour 1 of its look is its background.
class TimeLinePanel : public PaintableWnd, public ITimelineBarListener {
public:
    static constexpr uint32_t kPanelId = 512;
    static constexpr int32_t kDayPicked = 0x100;
    static constexpr int32_t kTimePicked = 0x101;
    // lParam: a cell (platform/ui/Window.h) of the picked Date.
    static constexpr uint32_t WM_DATE_SELECTED = 0x501;
    static constexpr uint32_t kPreviousMonthId = 288;
    static constexpr uint32_t kNextMonthId = 289;
    static constexpr uint32_t kCalendarId = 4097;
    static constexpr uint32_t kBarId = 4096;
    static constexpr int32_t kCalendarWidth = 140;
    static constexpr int32_t kHeight = 160;
    // The months the header can show.
    static constexpr int32_t kFirstYear = 2000;
    static constexpr int32_t kLastYear = 2030;

    // The window class of the month buttons, a copy of the system button without double clicks.
    static constexpr const wchar_t* kButtonClass = L"TarvoImageButton";
    static bool registerButtonClass();

    TimeLinePanel();
    ~TimeLinePanel() override;

    void paint(CDC* dc) override;
    virtual void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                        const LnfAttributes& look);

    // The calendar marks the days and, for a valid day, shows and selects it (a picked day follows).
    void setRecordingDays(const std::set<Date>& days, const Date& day);
    // Moves the bar; another day is selected on the calendar without being announced.
    void setCurrentTime(const DateTime& time);
    DateTime currentTime() const;
    DateTime firstRecordedTime(const Date& date) const;
    DateTime lastRecordedTime(const Date& date) const;
    LRESULT notifyParent(int32_t code) { return CWnd::notifyParent(code); }
    // The section the user chose last; -1 when the choice was dismissed.
    int64_t selectedSection() const { return _selectedSection; }

    void chooseSection(int32_t x, int32_t y, const std::vector<uint32_t>& sections, int32_t& choice) override;
    void timeSelected(const DateTime& time) override;
    void dateSelected(const Date& date) override;

    Calendar* calendar() const { return _calendar.get(); }
    TimelineBar* bar() const { return _bar.get(); }
    ImageButton* previousMonth() const { return _previousMonth.get(); }
    ImageButton* nextMonth() const { return _nextMonth.get(); }
    PopupMenu* menu() const { return _menu.get(); }
    // "%Y-%m" of the calendar's month.
    std::wstring monthLabel() const;

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void createChildren();
    void showAdjacentMonth(int32_t step);
    void destroyChildren();
    void drawHeader(CDC& dc);

    bool _created = false;
    LnfAttributes _look;
    CRect _rect;
    // The looks and the images behind them, kept for the children's lives.
    std::vector<std::unique_ptr<Bitmap>> _images;
    LnfAttributes _previousLook;
    LnfAttributes _nextLook;
    LnfAttributes _calendarLook;
    std::array<LnfAttributes, 3> _dayLooks;
    LnfAttributes _menuLook;
    LnfAttributes _barLook;
    std::unique_ptr<ImageButton> _previousMonth;
    std::unique_ptr<ImageButton> _nextMonth;
    std::unique_ptr<Calendar> _calendar;
    std::unique_ptr<TimelineBar> _bar;
    std::unique_ptr<PopupMenu> _menu;
    std::vector<PaintableWnd*> _children;
    CRect _monthLabel;
    CRect _weekdayHeader;
    int64_t _selectedSection = 0;
};
