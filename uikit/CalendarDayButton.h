#pragma once

#include "uikit/ColorRadioButton.h"

// One day cell of the month calendar: a colour radio button of the calendar's ring that checks itself on
// the press (a quick second click is another press) and tells its parent then; its day of the month is 0
// for a blank cell.
class CalendarDayButton : public ColorRadioButton {
public:
    static constexpr const wchar_t* kClassName = L"DizuviCalendarDayButton";
    // Registering again when the class exists is harmless.
    static bool registerWindowClass();

    void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                const LnfAttributes& attributes) override;

    int32_t getDay() const { return _day; }
    void setDay(int32_t day) { _day = day; }

protected:
    LRESULT onLButtonDown() override;
    LRESULT onLButtonUp(WPARAM wParam, LPARAM lParam) override;

private:
    int32_t _day = 0;
};
