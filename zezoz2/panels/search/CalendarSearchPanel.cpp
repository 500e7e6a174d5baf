/*
 * Finds recordings by calendar day and then by time, and reports the operator's steps to the
 * parent as notification codes. Picking a day notifies the parent, empties the time table and
 * blocks the calendar; recorded days come in through setRecordingCalendar(). A choice in the time
 * table goes to onTimeTableNotify(), which settles on one section, stores the choice and only then
 * tells the parent. The panel paints its background, its texts and the windows in _children, which
 * holds raw pointers and must be cleared with them.
 */
#include "zezoz2/panels/search/CalendarSearchPanel.h"

#include <ctime>

#include "appdata/SetupKeys.h"
#include "lnf/FontFactory.h"
#include "lnf/Lnf.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Window.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/panels/SidePanelLook.h"

using namespace platform::ui;

namespace {
// The weekday headings and the calendar both start at x 19, and seven columns of 20 make up the
// calendar's width of 140; change them together.
constexpr int32_t kWeekdayX = 19;
constexpr int32_t kWeekdayPitch = 20;
const CRect kCaption(CPoint(39, 3), CSize(100, 22));
const CRect kCalendar(CPoint(19, 50), CSize(140, 90));
const CRect kReadOut(CPoint(182, 25), CSize(57, 21));
constexpr int32_t kTableX = 240;
constexpr int32_t kTableY = 2;
constexpr int32_t kLabelsX = 184;
constexpr int32_t kLabelsY = 47;
constexpr int32_t kLabelsWidth = 57;
constexpr std::array<const char*, 7> kWeekdays = {"IDS_SUNDAY_ABBR_1",    "IDS_MONDAY_ABBR_1", "IDS_TUESDAY_ABBR_1",
                                                  "IDS_WEDNESDAY_ABBR_1", "IDS_THURSDAY_ABBR_1", "IDS_FRIDAY_ABBR_1",
                                                  "IDS_SATURDAY_ABBR_1"};

const Lnf* theme() {
    return OemIdentifier::getInstance()->getLnf();
}

// Without a theme, colours fall back to opaque black and images to null.
ARGB color(int32_t id) {
    return theme() ? theme()->getColor(id) : 0xFF000000;
}

const Bitmap* image(int32_t id) {
    return theme() ? theme()->getImage(id) : nullptr;
}

const Font* font(int32_t id) {
    return FontFactory::getInstance()->getFont(id);
}

// A day button look: the text colours (normal, hover, checked, disabled) of its column.
LnfAttributes dayLook(std::array<int32_t, 4> texts) {
    LnfAttributes look;
    const std::array<int32_t, 4> faces = {200, 200, 201, 200};
    // Each state fills three slots: the checked state (2) puts face 201 into slots 2 and 6 and its
    // text colour into slot 10. The other states share face 200.
    for (int32_t state = 0; state < 4; ++state) {
        look.colors[state] = color(faces[state]);
        look.colors[4 + state] = color(faces[state]);
        look.colors[8 + state] = color(texts[state]);
    }
    look.fonts[12] = font(0);
    return look;
}

std::wstring clockText(const Time& time) {
    wchar_t text[16];
    swprintf(text, 16, L"%02d:%02d:%02d", time.getHour(), time.getMinute(), time.getSecond());
    return text;
}
} // namespace

CalendarSearchPanel::CalendarSearchPanel() {
    _previewRect = CRect(CPoint(23, 146), CSize(132, 90));
}

// When WM_DESTROY has already cleaned up, the handle checks and the emptied button pointers leave
// nothing to do here.
CalendarSearchPanel::~CalendarSearchPanel() {
    destroyChildren();
}

// The order matters: the base comes first, since the table and the tips use _toolTip, and
// createButtons() must precede clearResults() and onSetupChanged(), which both reach for buttons.
void CalendarSearchPanel::create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent, uint32_t id) {
    SearchPanel::create(x, y, width, height, parent, id);
    LnfAttributes look;
    look.colors[0] = color(200);
    look.fonts[1] = font(0);
    look.fonts[2] = font(1);
    // The three day looks start with the same text colours as the headings in paintTexts(): 203
    // for weekdays, 205 for Sunday and 207 for Saturday.
    _calendar.create(kCalendar.left, kCalendar.top, kCalendar.width(), kCalendar.height(), this, kCalendarId, look,
                     dayLook({203, 203, 203, 204}), dayLook({205, 205, 203, 206}), dayLook({207, 207, 203, 208}));
    _timeTable.create(kTableX, kTableY, width - kTableX, height - kTableY, this, kTimeTableId, _toolTip.get());
    _children.push_back(&_calendar);
    _children.push_back(&_timeTable);
    _sectionMenu = std::make_unique<PopupMenu>(zezoz2::SidePanelLook::menuAttributes());
    createButtons();
    clearResults(false);
    _toolTip->addTool(&_timeTable, L"");
    // Sets the button tips for the first time by the same path as a later language change.
    onSetupChanged(kSetupGroupLanguage);
}

// The order of kPlaces must match the Button enum, because ids are kHide plus the position and
// button() subtracts kHide again. Entry 2 becomes kNextMonth (290) and takes the four consecutive
// images 2107 to 2110, one for each state.
void CalendarSearchPanel::createButtons() {
    struct Place {
        int32_t image, x, y;
    };
    constexpr std::array<Place, 5> kPlaces = {Place{2000, 1, 3}, Place{2103, 141, 3}, Place{2107, 157, 3},
                                              Place{2111, 4, 248}, Place{2115, 34, 248}};
    for (size_t i = 0; i < kPlaces.size(); ++i) {
        LnfAttributes look;
        for (int32_t state = 0; state < 4; ++state) {
            look.stateImages[state] = image(kPlaces[i].image + state);
        }
        _buttons[i] = std::make_unique<ImageButton>();
        _buttons[i]->create(kPlaces[i].x, kPlaces[i].y, this, kHide + static_cast<uint32_t>(i), look);
        _children.push_back(_buttons[i].get());
    }
    button(kPreviousMonth).setRepeatInterval(200);
    button(kNextMonth).setRepeatInterval(200);
}

// groups is a set of bits, of which only the language matters here. Each tip is removed before it
// is added, so that a new language replaces the text instead of registering the button twice.
void CalendarSearchPanel::onSetupChanged(int32_t groups) {
    if ((groups & kSetupGroupLanguage) && _toolTip) {
        _toolTip->delTool(&button(kReloadButton));
        _toolTip->delTool(&button(kGoToTimeButton));
        _toolTip->addTool(&button(kReloadButton), languageText("IDS_RELOAD"));
        _toolTip->addTool(&button(kGoToTimeButton), languageText("IDS_GO_TO_TIME"));
    }
}

void CalendarSearchPanel::clearPreview() {
    SearchPanel::clearPreview();
    _timeTable.cursor = Time();
    _timeTable.invalidate(true);
}

void CalendarSearchPanel::enableSearch() {
    button(kReloadButton).enableWindow(true);
}

// The reload button and _needsRequest are opposites: true lets the operator reload and marks no
// request as needed, false disables the button and marks one as needed. The preview may not exist
// yet, hence the check.
void CalendarSearchPanel::clearResults(bool enableRequest) {
    _calendar.clear();
    _timeTable.clear();
    if (_preview) {
        _preview->setImage(nullptr);
        _preview->invalidate(true);
    }
    clearSelectedTime();
    button(kGoToTimeButton).enableWindow(false);
    button(kReloadButton).enableWindow(enableRequest);
    _needsRequest = !enableRequest;
}

Date& CalendarSearchPanel::getSelectedDate(Date& out) {
    out = _calendar.getSelectedDate();
    return out;
}

void CalendarSearchPanel::selectDate(const Date& date) {
    _calendar.selectDate(date);
}

// Moves only the table's cursor; selectedTime, the read-out and the painted table stay as they are
// until something else updates them.
void CalendarSearchPanel::setSelectedTime(const Time& time) {
    _timeTable.cursor = time;
}

// Joins the calendar's day with the table's cursor, not with selectedTime. The two can differ, for
// example after clearPreview(), which resets the cursor alone.
DateTime& CalendarSearchPanel::getSelectedDateTime(DateTime& out) {
    Date date;
    out = DateTime(getSelectedDate(date), _timeTable.cursor);
    return out;
}

DateTime& CalendarSearchPanel::getLastRecordingDateTime(DateTime& out) {
    Date date;
    out = DateTime(getSelectedDate(date), _timeTable.lastRecordingTime());
    return out;
}

// An invalid date only skips the panel's repaint; the days are passed on and the request counts as
// answered either way.
void CalendarSearchPanel::setRecordingCalendar(const std::set<Date>& days, const Date& date) {
    _calendar.setRecordedDays(days, date);
    _needsRequest = false;
    if (date.getWord() != Date::kInvalidWord) {
        invalidate(true);
    }
}

void CalendarSearchPanel::clearSelectedTime() {
    selectedTime = Time();
    invalidate(true);
}

void CalendarSearchPanel::showMonth(int32_t year, int32_t month) {
    _calendar.showMonth(year, month);
    invalidate(true);
}

void CalendarSearchPanel::onCommand(uint32_t id) {
    const int32_t year = _calendar.getYear();
    const int32_t month = _calendar.getMonth();
    switch (id) {
    case kHide:
        // Posted rather than sent, so the parent acts only after this click has been handled.
        postMessage(getParent()->handle(), kHideMessage, 1, 0);
        break;
    case kPreviousMonth:
        // Browsing stops at January 2000: from January 2001 this shows December 2000, but from
        // January 2000 nothing happens.
        if (year > 2000 || (year == 2000 && month > 1)) {
            month == 1 ? showMonth(year - 1, 12) : showMonth(year, month - 1);
        }
        break;
    case kNextMonth:
        // The upper end is December 2030; from December 2029 this moves on to January 2030.
        if (year < 2030 || (year == 2030 && month < 12)) {
            month == 12 ? showMonth(year + 1, 1) : showMonth(year, month + 1);
        }
        break;
    case kReloadButton:
        notifyParent(kReload);
        break;
    case kGoToTimeButton:
        notifyParent(kGoToTime);
        invalidate(false);
        break;
    default:
        break;
    }
}

// Needs at least one section, since front() and back() are undefined on an empty vector;
// onTimeTableNotify() checks this first. The first and last recording actions take an end of the
// list without asking, and a single section needs no menu either.
std::optional<uint32_t> CalendarSearchPanel::chooseSection(const std::vector<uint32_t>& sections,
                                                           const TimeTableNotification& notice) {
    if (notice.action == TimeTable::kActionFirstRecording) {
        return sections.front();
    }
    if (notice.action == TimeTable::kActionLastRecording || sections.size() == 1) {
        return notice.action == TimeTable::kActionLastRecording ? sections.back() : sections.front();
    }
    // Items carry their position: any section id, 0 and 0xFFFFFFFF too, can be chosen.
    _sectionMenu->removeAllItems();
    // Three sections show as "1", "2" and "3" but carry 0, 1 and 2, so picking "2" returns
    // sections[1].
    for (size_t i = 0; i < sections.size(); ++i) {
        _sectionMenu->appendItem(std::to_wstring(i + 1).c_str(), static_cast<int32_t>(i));
    }
    // The point arrives in the table's own coordinates, while the menu is placed on the screen.
    const CPoint at = _timeTable.clientToScreen(notice.point);
    const int32_t position = _sectionMenu->trackPopup(at.x, at.y, 0x12, true);
    if (position < 0 || position >= static_cast<int32_t>(sections.size())) {
        return std::nullopt;
    }
    return sections[static_cast<size_t>(position)];
}

// Nothing stored changes until a section is settled: with no recording the parent gets kNotFound,
// and a dismissed menu ends silently with the earlier choice in place.
void CalendarSearchPanel::onTimeTableNotify(const TimeTableNotification& notice) {
    Date date;
    getSelectedDate(date);
    const DateTime moment(date, notice.time);
    // A typed time is looked up exactly, as an interval whose ends are equal. Other actions search
    // the span of time covered by one pixel of the table.
    const Interval probe = notice.action == TimeTable::kActionGoToTime ? Interval(moment, moment)
                                                                       : _timeTable.pixelInterval(date, notice.time);
    const std::vector<uint32_t> sections = _timeTable.sectionsAt(probe);
    if (sections.empty()) {
        notifyParent(kNotFound);
        return;
    }
    const std::optional<uint32_t> section = chooseSection(sections, notice);
    if (!section) {
        return;
    }
    // Everything is stored before notifyParent(), so a parent that reads the date and time or
    // playMode in its handler gets the new choice.
    _timeTable.selectedSection = *section;
    _timeTable.selectedCamera = notice.camera;
    _timeTable.cursor = notice.time;
    _timeTable.invalidate(true);
    selectedTime = _timeTable.cursor;
    invalidate(true);
    switch (notice.action) {
    case TimeTable::kActionClick: playMode = kClick; break;
    case TimeTable::kActionGoToTime: playMode = kTypedTime; break;
    case TimeTable::kActionFirstRecording: playMode = kFirstRecording; break;
    default: playMode = kLastRecording; break;
    }
    notifyParent(kTimeSelected);
}

// The end images keep their width and the middle one takes the rest: in a client 800 wide with
// ends of 10 and 12, it covers 778 from x 10. Children are painted last, since the background and
// texts would otherwise cover them.
void CalendarSearchPanel::paint(CDC* dc) {
    const CRect client = getClientRect();
    const Bitmap* left = image(2100);
    const Bitmap* middle = image(2101);
    const Bitmap* right = image(2102);
    const int32_t h = left ? left->getHeight() : 0;
    const int32_t leftWidth = left ? left->getWidth() : 0;
    const int32_t rightWidth = right ? right->getWidth() : 0;
    drawStateImage(*dc, left, CRect(CPoint(0, 0), CSize(leftWidth, h)));
    drawStateImage(*dc, middle, CRect(CPoint(leftWidth, 0), CSize(client.width() - leftWidth - rightWidth, h)));
    drawStateImage(*dc, right, CRect(CPoint(client.width() - rightWidth, 0), CSize(rightWidth, h)));
    paintTexts(*dc);
    for (PaintableWnd* child : _children) {
        paintChild(*dc, child);
    }
}

void CalendarSearchPanel::paintTexts(CDC& dc) {
    // std::tm counts years from 1900 and months from 0, so July 2024 is stored as 124 and 6. The
    // day is set to 1 because a zeroed one is not a valid day of the month.
    std::tm first{};
    first.tm_year = _calendar.getYear() - 1900;
    first.tm_mon = _calendar.getMonth() - 1;
    first.tm_mday = 1;
    char caption[64] = {};
    const AppConstants* constants = AppConstants::getInstance();
    std::strftime(caption, sizeof caption, constants->getMonthFormat(constants->getDateFormatId()), &first);
    drawControlText(dc, platform::sys::ansiToWide(caption), kCaption, color(203), font(1), 1, 1);
    for (int32_t day = 0; day < 7; ++day) {
        const ARGB text = day == 0 ? color(205) : day == 6 ? color(207) : color(203);
        drawControlText(dc, languageText(kWeekdays[static_cast<size_t>(day)]),
                        CRect(CPoint(kWeekdayX + kWeekdayPitch * day, 28), CSize(23, 15)), text, font(0), 1, 1);
    }
    // With an invalid time the read-out stays blank.
    if (selectedTime.getWord() != Time::kInvalidWord) {
        drawControlText(dc, clockText(selectedTime), kReadOut, color(215), font(4), 1, 1);
    }
    for (int32_t row = 0; row < TimeTable::kCameras; ++row) {
        const int32_t y = kLabelsY + TimeTable::kRowHeight * row;
        // "CAM" spans x 184 to 225 and the number has the 15 pixels from 226, so they do not
        // overlap.
        drawControlText(dc, L"CAM", CRect(CPoint(kLabelsX, y), CSize(kLabelsWidth - 16, TimeTable::kRowHeight)),
                        color(216), font(4), 2, 2);
        drawControlText(dc, std::to_wstring(row + 1),
                        CRect(CPoint(kLabelsX + 42, y), CSize(kLabelsWidth - 42, TimeTable::kRowHeight)), color(216),
                        font(4), 0, 2);
    }
}

// Windows are destroyed while their objects still exist. The calendar and the table are plain
// members, so only their windows go, whereas the buttons are freed too; _children is emptied so
// that no pointer to a freed button remains.
void CalendarSearchPanel::destroyChildren() {
    for (auto& button : _buttons) {
        if (button && button->getSafeHwnd()) {
            button->destroyWindow();
        }
        button.reset();
    }
    for (CWnd* child : std::initializer_list<CWnd*>{&_calendar, &_timeTable}) {
        if (child->getSafeHwnd()) {
            child->destroyWindow();
        }
    }
    _sectionMenu.reset();
    _children.clear();
}

LRESULT CalendarSearchPanel::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        onBufferedPaint();
        return 0;
    case WM_COMMAND:
        onCommand(loWord(wParam));
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The parent hears of the new day first and the old table is emptied afterwards, so
        // anything it put into the table during the notification would be lost.
        if (header->idFrom == kCalendarId && header->code == Calendar::kDayPicked) {
            notifyParent(kDayChosen);
            _timeTable.clear();
            _calendar.setClickable(false);
            return 0;
        }
        if (header->idFrom == kTimeTableId &&
            (header->code == TimeTable::kClicked || header->code == TimeTable::kSelected)) {
            // The cast holds only because the id and code checks leave just the table's own
            // notices, which carry the larger structure.
            onTimeTableNotify(*reinterpret_cast<const TimeTableNotification*>(lParam));
            return 0;
        }
        break;
    }
    case WM_SIZE:
        // A size message can arrive before the table's window exists. At a client width of 800 the
        // table becomes 560 wide.
        if (_created && _timeTable.getSafeHwnd()) {
            _timeTable.moveWindow(CRect(CPoint(kTableX, kTableY), CSize(loWord(lParam) - kTableX, hiWord(lParam) - kTableY)),
                                  false);
        }
        break;
    case WM_DESTROY:
        // The results go with the children; nothing is redrawn while the window closes.
        _needsRequest = true;
        destroyChildren();
        break;
    default:
        break;
    }
    return SearchPanel::windowProc(message, wParam, lParam);
}

