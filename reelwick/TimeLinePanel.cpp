/*
 * Builds and runs the strip under the viewer: a month header with two buttons, a calendar below it
 * and the timeline bar to its right. The panel draws the header itself and paints its children
 * from one list. Times coming in through setCurrentTime move the bar first and then the calendar,
 * while picks by the user travel the other way, as notifications or a posted date to the parent.
 * Children exist from create until WM_DESTROY or the destructor, so most entry points test for
 * them first.
 */
#include "reelwick/TimeLinePanel.h"

#include <algorithm>
#include <memory>

#include "basekit/CalendarFormat.h"
#include "platform/ui/Window.h"
#include "reelwick/PlayerResources.h"

using namespace platform::ui;

namespace {
// Each month button's image holds its states side by side, so one state is a quarter of the width.
constexpr int32_t kStripStates = 4;
constexpr int32_t kHeaderHeight = 21;
constexpr int32_t kWeekdayCell = 20;
constexpr int32_t kWeekdayWidth = 23;
constexpr ARGB kMonthLabel = 0xFFA9A9A9;
constexpr ARGB kSunday = 0xFFFF4500;
constexpr ARGB kSaturday = 0xFF00FFFF;
constexpr ARGB kWeekday = 0xFFFFFFFF;
constexpr ARGB kDayFace = 0xFF313139;
constexpr ARGB kDayChecked = 0xFFF7941D;

// The day buttons' colours: faces, borders and texts by state; keys 8, 9 and 11 differ by column.
LnfAttributes dayLook(ARGB text, ARGB disabledText) {
    LnfAttributes look;
    for (int32_t key : {0, 1, 3, 4, 5, 7}) {
        look.colors[key] = kDayFace;
    }
    look.colors[2] = kDayChecked;
    look.colors[6] = kDayChecked;
    look.colors[8] = text;
    look.colors[9] = text;
    look.colors[10] = 0xFFE7E7E8;
    look.colors[11] = disabledText;
    return look;
}
} // namespace

// Has to run before create, because the month buttons are made with this window class.
bool TimeLinePanel::registerButtonClass() {
    return WindowClasses::registerClass(kButtonClass, L"BUTTON");
}

TimeLinePanel::TimeLinePanel() = default;

// After a WM_DESTROY the children are already gone, and this second run finds only null pointers.
TimeLinePanel::~TimeLinePanel() {
    destroyChildren();
}

void TimeLinePanel::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id,
                           const LnfAttributes& look) {
    _look = look;
    _rect = CRect(CPoint(x, y), CSize(width, height));
    if (!CWnd::create(L"STATIC", L"", WS_CHILD | WS_VISIBLE, _rect, parent, id)) {
        return;
    }
    const bool again = _created;
    createChildren();
    // createChildren makes the bar with an empty rectangle, so a panel created again gives it its
    // place here, to the right of the calendar.
    if (again && _bar) {
        _bar->moveWindow(CRect(CPoint(kCalendarWidth, 0), CSize(std::max(0, width - kCalendarWidth), kHeight)));
    }
    // Set last, so a paint or WM_SIZE that arrives during the first creation does not touch a
    // half-built panel.
    _created = true;
}

void TimeLinePanel::createChildren() {
    // The bitmap is owned by _images while the looks keep plain pointers to it. Those stay good as
    // the vector grows, because only the owning pointers move. A resource that does not load gives
    // null.
    auto image = [this](int32_t id) -> const Bitmap* {
        std::unique_ptr<Bitmap> bitmap = reelwick::pngResource(id);
        if (!bitmap) {
            return nullptr;
        }
        _images.push_back(std::move(bitmap));
        return _images.back().get();
    };
    _previousLook.stateImages[0] = image(134);
    _nextLook.stateImages[0] = image(135);
    const Bitmap* strip = _previousLook.getImage(0);
    // A strip 56 pixels wide gives buttons of 14, the same width as is assumed without an image.
    const int32_t w = strip ? strip->getWidth() / kStripStates : 14;

    _previousMonth = std::make_unique<ImageButton>();
    _previousMonth->create(5, 0, this, kPreviousMonthId, _previousLook, kStripStates, 1.0f, kButtonClass);
    _nextMonth = std::make_unique<ImageButton>();
    _nextMonth->create(135 - w, 0, this, kNextMonthId, _nextLook, kStripStates, 1.0f, kButtonClass);
    _children = {_previousMonth.get(), _nextMonth.get()};

    // The label fills the gap between the buttons. With w at 14 they cover 5 to 19 and 121 to 135,
    // and the label starts at 19 and is 102 wide.
    _monthLabel = CRect(CPoint(w + 5, 0), CSize(130 - 2 * w, kHeaderHeight));
    _weekdayHeader = CRect(CPoint(0, kHeaderHeight), CSize(kWeekdayCell, kHeaderHeight));

    _calendarLook.colors[0] = 0xFF313139;
    _dayLooks[0] = dayLook(0xFFE7E7E8, 0xFF898989);
    _dayLooks[1] = dayLook(0xFFFF8888, 0xFF9D4949);
    _dayLooks[2] = dayLook(0xFF6DCFF6, 0xFF35758F);
    _calendar = std::make_unique<Calendar>();
    // The top of 42 is two header rows of 21: the month label and the weekday letters.
    _calendar->create(0, 42, kCalendarWidth, 118, this, kCalendarId, _calendarLook, _dayLooks[0], _dayLooks[1],
                      _dayLooks[2]);

    const ARGB menuColors[] = {0xFF565662, 0xFF28282E, 0xFF565662, 0xFFA8A6BB, 0xFFA8A6BB,
                               0xFFA8A6BB, 0xFFDEDEE0, 0xFFFFA128, 0xFF74747E};
    for (int32_t key = 0; key < 9; ++key) {
        _menuLook.colors[key] = menuColors[key];
    }
    _menu = std::make_unique<PopupMenu>(_menuLook);

    _barLook.stateImages[0] = image(136);
    _barLook.stateImages[1] = image(137);
    _barLook.stateImages[2] = image(138);
    _bar = std::make_unique<TimelineBar>(this);
    _bar->create(0, 0, 0, 0, this, kBarId, _barLook);
    // Plain pointers in painting order; the owners are the unique pointers, so the list must be
    // emptied before those are reset.
    _children.push_back(_calendar.get());
    _children.push_back(_bar.get());
}

void TimeLinePanel::destroyChildren() {
    // Emptied first, so a paint during the teardown finds no child to draw.
    _children.clear();
    if (_menu) {
        _menu->destroyWindow();
        _menu.reset();
    }
    for (PaintableWnd* child : std::initializer_list<PaintableWnd*>{_calendar.get(), _bar.get(),
                                                                    _previousMonth.get(), _nextMonth.get()}) {
        if (child) {
            child->destroyWindow();
        }
    }
    _calendar.reset();
    _bar.reset();
    _previousMonth.reset();
    _nextMonth.reset();
}

std::wstring TimeLinePanel::monthLabel() const {
    if (!_calendar) {
        return std::wstring();
    }
    // The day is always 1, as only year and month are printed. The result is digits and a hyphen,
    // which is why widening it character by character works.
    const std::string text = formatDate("%Y-%m", Date(_calendar->getYear(), _calendar->getMonth(), 1));
    return std::wstring(text.begin(), text.end());
}

void TimeLinePanel::drawHeader(CDC& dc) {
    const Font monthFont(L"Arial", 13.0f, platform::gfx::FontStyleBold, platform::gfx::FontUnit::Pixel);
    drawControlText(dc, monthLabel(), _monthLabel, kMonthLabel, &monthFont, 1, 1);
    const Font dayFont(L"Arial", 12.0f, platform::gfx::FontStyleRegular, platform::gfx::FontUnit::Pixel);
    static const wchar_t* const kLetters[7] = {L"S", L"M", L"T", L"W", L"T", L"F", L"S"};
    for (int32_t i = 0; i < 7; ++i) {
        const ARGB color = i == 0 ? kSunday : i == 6 ? kSaturday : kWeekday;
        // Cells start 20 pixels apart but are 23 wide, so neighbours overlap by 3: the second runs
        // from 20 to 43 and the third starts at 40.
        const CRect cell(CPoint(_weekdayHeader.left + i * _weekdayHeader.width(), _weekdayHeader.top),
                         CSize(kWeekdayWidth, _weekdayHeader.height()));
        drawControlText(dc, kLetters[i], cell, color, &dayFont, 1, 1);
    }
}

void TimeLinePanel::paint(CDC* dc) {
    if (!_created) {
        return;
    }
    dc->fillRect(getClientRect(), _look.getColor(1));
    drawHeader(*dc);
    // Children go on after the background and header, which would otherwise cover them.
    for (PaintableWnd* child : _children) {
        paintChild(*dc, child);
    }
}

void TimeLinePanel::setRecordingDays(const std::set<Date>& days, const Date& day) {
    if (!_calendar || !_bar) {
        return;
    }
    _calendar->setRecordedDays(days, day);
    // The days reach the calendar in either case; the panel itself is redrawn only when a valid
    // day came with them.
    if (day.getWord() != Date::kInvalidWord) {
        invalidate(false);
    }
}

void TimeLinePanel::setCurrentTime(const DateTime& time) {
    if (!_bar || !_calendar) {
        return;
    }
    // A time that did not convert moves nothing: the bar would lose its axis and the calendar its day.
    if (time.getDate().getWord() == Date::kInvalidWord || time.getTime().getWord() == Time::kInvalidWord) {
        return;
    }
    _bar->setCurrentTime(time);
    if (!(time.getDate() == _calendar->getSelectedDate())) {
        // Compared before selectDate, which may move the calendar to the new month. Going from 31
        // March to 1 April makes this true, and the panel must redraw its month label.
        const bool monthChanged = time.getYear() != _calendar->getYear() || time.getMonth() != _calendar->getMonth();
        _calendar->selectDate(time.getDate(), false);
        if (monthChanged) {
            invalidate(false);
        }
    }
}

DateTime TimeLinePanel::currentTime() const {
    return _bar ? _bar->currentTime() : DateTime();
}

DateTime TimeLinePanel::firstRecordedTime(const Date& date) const {
    return _bar ? _bar->firstRecordedTime(date) : DateTime();
}

DateTime TimeLinePanel::lastRecordedTime(const Date& date) const {
    return _bar ? _bar->lastRecordedTime(date) : DateTime();
}

// Made for steps of -1 and 1, because the wrap below crosses just one year end: December plus 1 is
// 13 and becomes January of the next year. At either end of the year range the step is ignored.
void TimeLinePanel::showAdjacentMonth(int32_t step) {
    if (!_calendar) {
        return;
    }
    int32_t year = _calendar->getYear();
    int32_t month = _calendar->getMonth();
    if ((step < 0 && year == kFirstYear && month == 1) || (step > 0 && year == kLastYear && month == 12)) {
        return;
    }
    month += step;
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    _calendar->showMonth(year, month);
    invalidate(false);
}

void TimeLinePanel::chooseSection(int32_t x, int32_t y, const std::vector<uint32_t>& sections, int32_t& choice) {
    _menu->removeAllItems();
    for (size_t i = 0; i < sections.size(); ++i) {
        // Items carry their position: a section id may be any 32-bit value, -1 among them.
        _menu->appendItem(std::to_wstring(i + 1).c_str(), static_cast<int32_t>(i));
    }
    const CPoint screen = _bar->clientToScreen(CPoint(x, y));
    // With one section there is nothing to ask: it is taken at once, and choice keeps the caller's
    // value.
    if (sections.size() == 1) {
        _selectedSection = sections.front();
        return;
    }
    choice = _menu->trackPopup(screen.x, screen.y, 0, true);
    // The 64-bit field keeps -1 free to mean no section, since an id of 0xFFFFFFFF is stored as
    // 4294967295. With sections 5 and 9, the item labelled 2 returns position 1 and selects 9.
    _selectedSection = choice >= 0 && static_cast<size_t>(choice) < sections.size() ? int64_t{sections[choice]} : -1;
}

// The time is not sent along; the parent reads it from currentTime().
void TimeLinePanel::timeSelected(const DateTime&) {
    notifyParent(kTimePicked);
}

void TimeLinePanel::dateSelected(const Date& date) {
    if (CWnd* parent = getParent()) {
        // Posted, so the parent acts on the date after the current handler has returned; the heap
        // copy keeps the value alive until then.
        postCell(parent->handle(), WM_DATE_SELECTED, 0, std::make_unique<Date>(date));
    }
}

LRESULT TimeLinePanel::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (loWord(wParam) == kPreviousMonthId) {
            showAdjacentMonth(-1);
            return 0;
        }
        if (loWord(wParam) == kNextMonthId) {
            showAdjacentMonth(1);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kCalendarId && header->code == Calendar::kDayPicked) {
            notifyParent(kDayPicked);
            return 0;
        }
        break;
    }
    case WM_SIZE:
        if (_created) {
            // WM_SIZE carries the client size, so the rectangle now starts at 0, 0 and no longer
            // at the position given to create.
            _rect = CRect(CPoint(0, 0), CSize(loWord(lParam), hiWord(lParam)));
            if (_bar) {
                _bar->moveWindow(CRect(CPoint(kCalendarWidth, 0), CSize(std::max(0, _rect.width() - kCalendarWidth), kHeight)));
            }
            invalidate(false);
        }
        break;
    case WM_DESTROY:
        // Windows sends WM_DESTROY to a parent before its child windows go, so the children can
        // still be closed in order here.
        destroyChildren();
        break;
    default:
        break;
    }
    return PaintableWnd::windowProc(message, wParam, lParam);
}
