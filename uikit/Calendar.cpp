/*
 * Shows one month as a grid of day buttons in which only recorded days can be pressed. The shown
 * month, the selected date and the set of recorded days are the shared state; showMonth() derives
 * the buttons from them, so the other methods change the state first and call it afterwards. A
 * press arrives as WM_COMMAND in windowProc() and goes on to onDayCommand(), which either moves
 * the selection and notifies the parent or, while clicks are turned off, restores the checks.
 */
#include "uikit/Calendar.h"

#include <string>

using namespace platform::ui;

Calendar::Calendar() {
    const Date today = Date::today();
    _year = today.getYear();
    _month = today.getMonth();
}

Calendar::~Calendar() {
    destroyButtons();
}

void Calendar::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                      const LnfAttributes& attributes, const LnfAttributes& weekdayButtons,
                      const LnfAttributes& sundayButtons, const LnfAttributes& saturdayButtons) {
    _attributes = attributes;
    if (!CWnd::create(L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                      CRect(CPoint(x, y), CSize(width, height)), parent, id)) {
        return;
    }
    CalendarDayButton::registerWindowClass();
    // Whole pixels only: a width of 200 gives buttons of 28, which cover 196 and leave 4 at the
    // right edge.
    const int32_t buttonWidth = width / 7;
    const int32_t buttonHeight = height / 6;
    for (int32_t i = 0; i < kCells; ++i) {
        const int32_t column = i % 7;
        const LnfAttributes& look = column == 0 ? sundayButtons : column == 6 ? saturdayButtons : weekdayButtons;
        _dayButtons[i] = std::make_unique<CalendarDayButton>();
        _dayButtons[i]->create(column * buttonWidth, (i / 7) * buttonHeight, buttonWidth, buttonHeight, this,
                               kFirstButtonId + static_cast<uint32_t>(i), look);
        if (i > 0) {
            _dayButtons[i - 1]->setNext(_dayButtons[i].get());
        }
    }
    // Closes the ring: each button points to the following one, and the last points back to the
    // first.
    _dayButtons[kCells - 1]->setNext(_dayButtons[0].get());
    // A month or selection set before the window existed was only stored, and becomes visible
    // here.
    showMonth(_year, _month);
}

void Calendar::paint(CDC* dc) {
    dc->fillRect(getClientRect(), _attributes.getColor(0));
    for (const auto& button : _dayButtons) {
        paintChild(*dc, button.get());
    }
}

// Day 0 marks a cell outside the month, which checkSelected() skips.
void Calendar::blank(CalendarDayButton& button) {
    button.setDay(0);
    button.setText(L"");
    button.setChecked(false);
    button.enableWindow(false);
}

void Calendar::showMonth(int32_t year, int32_t month) {
    _year = year;
    _month = month;
    if (!getSafeHwnd() || !_dayButtons[0]) {
        return;
    }
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12) {
        for (const auto& button : _dayButtons) {
            blank(*button);
        }
        return;
    }
    const int32_t first = Date::dayOfWeek(year, month, 1);
    const int32_t days = Date::daysInMonth(year, month);
    for (int32_t i = 0; i < kCells; ++i) {
        CalendarDayButton& button = *_dayButtons[i];
        // The first day's weekday is its column. If that is 3, cell 3 holds day 1, cell 2 gives 0
        // and is blanked, and a month of 31 days ends in cell 33.
        const int32_t day = i - first + 1;
        if (day < 1 || day > days) {
            blank(button);
            continue;
        }
        const Date date(year, month, day);
        const bool recorded = _recordedDays.count(date) > 0;
        button.setDay(day);
        button.setText(std::to_wstring(day).c_str());
        button.setFont(_attributes.getFont(recorded ? 2 : 1));
        button.setChecked(recorded && date == _selectedDate);
        button.enableWindow(recorded);
    }
}

void Calendar::clear() {
    // Selection and set are emptied before the redraw, which therefore disables all the buttons.
    _selectedDate = Date();
    _recordedDays.clear();
    showMonth(_year, _month);
    _clickable = true;
}

void Calendar::selectDate(const Date& date, bool announce) {
    _selectedDate = date;
    _year = date.getYear();
    _month = date.getMonth();
    showMonth(_year, _month);
    if (!getSafeHwnd()) {
        return;
    }
    // Finds an enabled button only when the date is recorded; otherwise the month is shown without
    // a check and nothing is announced.
    for (const auto& button : _dayButtons) {
        if (button->isWindowEnabled() && button->getDay() == date.getDay()) {
            button->setChecked(true);
            if (!announce) {
                return;
            }
            // Sends the calendar the command a real press would cause, so the announcement takes
            // the same path through onDayCommand(), including its test for clicks being off.
            sendMessage(handle(), WM_COMMAND, makeWParam(static_cast<uint16_t>(button->getDlgCtrlID()), BN_CLICKED),
                        static_cast<LPARAM>(button->handle()));
            return;
        }
    }
}

void Calendar::setRecordedDays(const std::set<Date>& days, const Date& date) {
    _selectedDate = date;
    // Stored before selectDate(), whose redraw enables the buttons from this set.
    _recordedDays = days;
    if (date.getWord() != Date::kInvalidWord) {
        selectDate(date);
    }
}

void Calendar::checkSelected() {
    for (const auto& button : _dayButtons) {
        const bool selected = button->getDay() > 0 && Date(_year, _month, button->getDay()) == _selectedDate;
        button->setChecked(selected);
        if (selected) {
            return;
        }
    }
}

void Calendar::onDayCommand(uint32_t id) {
    // The index needs no test here because windowProc() has already checked the range and that the
    // button exists.
    CalendarDayButton& button = *_dayButtons[id - kFirstButtonId];
    if (!_clickable) {
        // The press checked the button; the selection stays, and so does its check.
        checkSelected();
        return;
    }
    _selectedDate = Date(_year, _month, button.getDay());
    notifyParent(kDayPicked);
}

// Runs on WM_DESTROY and again from the destructor; the reset pointers make the second pass do
// nothing.
void Calendar::destroyButtons() {
    for (auto& button : _dayButtons) {
        if (button) {
            button->destroyWindow();
            button.reset();
        }
    }
}

LRESULT Calendar::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        const uint32_t id = loWord(wParam);
        if (id >= kFirstButtonId && id < kFirstButtonId + kCells && _dayButtons[id - kFirstButtonId]) {
            onDayCommand(id);
            return 0;
        }
        break;
    }
    case WM_DESTROY:
        destroyButtons();
        break;
    default:
        break;
    }
    return PaintableWnd::windowProc(message, wParam, lParam);
}
