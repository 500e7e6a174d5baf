#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>

#include "basekit/Date.h"
#include "uikit/CalendarDayButton.h"
#include "uikit/PaintableWnd.h"

// The owner-drawn month calendar: six rows of seven day buttons, Sunday first, of which only the days with
// recordings are enabled. A click on a day selects it and sends the parent WM_NOTIFY kDayPicked. Colour 0
// of its look is the background, font 1 the days without recordings, font 2 those with recordings.
class Calendar : public PaintableWnd {
public:
    static constexpr int32_t kDayPicked = 0x100;
    static constexpr int32_t kCells = 42;
    static constexpr uint32_t kFirstButtonId = 288;
    // The shown years.
    static constexpr int32_t kFirstYear = 2000;
    static constexpr int32_t kLastYear = 2999;

    Calendar();
    ~Calendar() override;

    void paint(CDC* dc) override;
    virtual void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                        const LnfAttributes& attributes, const LnfAttributes& weekdayButtons,
                        const LnfAttributes& sundayButtons, const LnfAttributes& saturdayButtons);

    // Lays the month out (blank and disabled outside 2000 to 2999 or a month outside 1 to 12).
    void showMonth(int32_t year, int32_t month);
    // No selection, no recorded days, clickable again.
    void clear();
    // Selects the date and shows its month; a recorded day is then clicked as by the user, or, when not
    // announced, only checked.
    void selectDate(const Date& date, bool announce = true);
    // The recorded days, and the date to select when it is valid.
    void setRecordedDays(const std::set<Date>& days, const Date& date);
    // While false, day clicks select nothing and tell nobody.
    void setClickable(bool clickable) { _clickable = clickable; }
    bool isClickable() const { return _clickable; }

    int32_t getYear() const { return _year; }
    int32_t getMonth() const { return _month; }
    const Date& getSelectedDate() const { return _selectedDate; }
    const std::set<Date>& getRecordedDays() const { return _recordedDays; }
    CalendarDayButton* dayButton(int32_t index) const { return _dayButtons[index].get(); }

    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void blank(CalendarDayButton& button);
    void onDayCommand(uint32_t id);
    // Checks the cell of the selected date, or none.
    void checkSelected();
    void destroyButtons();

    LnfAttributes _attributes;
    std::array<std::unique_ptr<CalendarDayButton>, kCells> _dayButtons;
    int32_t _year;
    int32_t _month;
    Date _selectedDate;
    std::set<Date> _recordedDays;
    bool _clickable = true;
};
