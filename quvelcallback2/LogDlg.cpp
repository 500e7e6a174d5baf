/*
 * Runs the dialog that searches the event log by a time range, lists one page of hits, steps to
 * older pages and exports the page shown. A search turns the two bounds into a condition, the
 * reader fills _page, and fill copies the page to the list and sets the buttons; More does the
 * same with the reader's next older page, so it builds on an earlier search. The export reads
 * _page again, with _shown as the number of its entries that count. The last range with hits and
 * the smallest window size are statics and outlast the dialog.
 */
#include "quvelcallback2/LogDlg.h"

#include <algorithm>
#include <cwctype>

#include "appdata/LogExport.h"
#include "appdata/Setup.h"
#include "appdata/SetupDefaults.h"
#include "appdata/SetupKeys.h"
#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "basekit/FormatableBuffer.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPos.h"
#include "uikit/DialogSupport.h"
#include "quvelcallback2/EventTypes.h"
#include "quvelcallback2/logging/CallbackLogger.h"
#include "uikit/AppConstants.h"

using namespace platform::ui;
using platform::gfx::CSize;

namespace {
// The edition whose lists name recorders "NVR".
constexpr int32_t kNvrEdition = 266;
constexpr size_t kMaxShownCharacters = 255;

// A bound of the searched range; null stands for "First" or "Last".
struct RangePoint {
    bool null = false;
    DateTime value;
};

// Taken once as the program starts: the first lower bound is midnight of that day, even when the
// dialog is opened days later.
const DateTime kProgramStart = DateTime::now();

RangePoint& rememberedLower() {
    static RangePoint lower{false, DateTime(kProgramStart.getDate(), Time(0, 0, 0, 0))};
    return lower;
}

// Invalid until a search succeeds: the viewer then opens on the end of its day, so that no later event of
// the day is hidden.
RangePoint& rememberedUpper() {
    static RangePoint upper{false, DateTime::invalid()};
    return upper;
}

// Works out the default at each call without storing it, so a program that has run past midnight
// offers the end of the new day.
DateTime upperShown() {
    const RangePoint& upper = rememberedUpper();
    return upper.value.getDate().getWord() != Date::kInvalidWord ? upper.value
                                                                  : DateTime(Date::today(), Time(23, 59, 59, 0));
}

// The size of the dialog when the process's first resize began; empty until then.
CSize& smallestSize() {
    static CSize size;
    return size;
}

DialogTemplate logTemplate() {
    DialogTemplate dialog;
    dialog.caption = L"Log";
    dialog.rect = dialogUnits(0, 0, 462, 297);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_CENTER;
    const uint32_t date = DTS_SHORTDATEFORMAT | WS_TABSTOP;
    const uint32_t time = DTS_TIMEFORMAT | WS_TABSTOP;
    dialog.items = {
        {L"STATIC", L"From", LogDlg::kFromLabel, dialogUnits(18, 11, 37, 8), SS_RIGHT},
        {L"STATIC", L"To", LogDlg::kToLabel, dialogUnits(38, 29, 17, 8), SS_RIGHT},
        {L"BUTTON", L"First", LogDlg::kFirstCheck, dialogUnits(63, 10, 48, 10), BS_AUTOCHECKBOX | WS_TABSTOP},
        {L"BUTTON", L"Last", LogDlg::kLastCheck, dialogUnits(62, 28, 50, 10), BS_AUTOCHECKBOX | WS_TABSTOP},
        {CDateTimeCtrl::kClassName, L"", LogDlg::kFromDate, dialogUnits(115, 9, 63, 13), date},
        {CDateTimeCtrl::kClassName, L"", LogDlg::kFromTime, dialogUnits(183, 9, 63, 13), time},
        {CDateTimeCtrl::kClassName, L"", LogDlg::kToDate, dialogUnits(115, 26, 63, 13), date},
        {CDateTimeCtrl::kClassName, L"", LogDlg::kToTime, dialogUnits(183, 26, 63, 13), time},
        {L"BUTTON", L"Search", LogDlg::kSearchButton, dialogUnits(251, 25, 50, 14), WS_TABSTOP},
        {L"BUTTON", L"More", LogDlg::kMoreButton, dialogUnits(304, 25, 50, 14), WS_TABSTOP},
        {CListCtrl::kClassName, L"", LogDlg::kList, dialogUnits(8, 44, 445, 226),
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"Export", LogDlg::kExportButton, dialogUnits(3, 280, 50, 14), WS_TABSTOP},
        {L"BUTTON", L"Print...", LogDlg::kPrintButton, dialogUnits(61, 280, 50, 14), WS_TABSTOP},
        {L"BUTTON", L"Close", IDCANCEL, dialogUnits(408, 280, 50, 14), WS_TABSTOP},
    };
    return dialog;
}

SYSTEMTIME systemTimeOf(const DateTime& value) {
    SYSTEMTIME time;
    time.wYear = static_cast<uint16_t>(value.getYear());
    time.wMonth = static_cast<uint16_t>(value.getMonth());
    time.wDay = static_cast<uint16_t>(value.getDay());
    time.wHour = static_cast<uint16_t>(value.getHour());
    time.wMinute = static_cast<uint16_t>(value.getMinute());
    time.wSecond = static_cast<uint16_t>(value.getSecond());
    return time;
}

// Text decoded as UTF-8, at most 255 characters.
std::wstring shownUtf8(const std::string& text) {
    std::wstring wide = platform::sys::utf8ToWide(text);
    // The cut comes after decoding, so it can't split a UTF-8 sequence: a name of 300 characters
    // shows its first 255.
    if (wide.size() > kMaxShownCharacters) {
        wide.resize(kMaxShownCharacters);
    }
    return wide;
}

std::wstring nameHeading() {
    return languageText(OemIdentifier::getInstance()->getCode() == kNvrEdition ? "IDS_NVR_NAME"
                                                                               : "IDS_DVR_NAME");
}

std::wstring timeHeading() {
    return languageText("IDS_DATE") + L"/" + languageText("IDS_TIME");
}

std::wstring lowered(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}
} // namespace

// The base class gets just the template's id; the template itself is registered here, before a
// window can be made from it.
LogDlg::LogDlg(const platform::gfx::ImageList* eventImages, CWnd* parent)
    : AbstractSetupDialog(kTemplateId, kNoTab, parent), _eventImages(eventImages),
      _page(std::make_unique<ArrayLogContainer<CallbackLog, kPageSize>>()) {
    DialogTemplates::add(kTemplateId, logTemplate());
}

LogDlg::~LogDlg() = default;

// Works while the dialog's window exists, and for the ids of the four date and time controls: the
// cast is not checked.
CDateTimeCtrl& LogDlg::picker(uint32_t id) const {
    return *static_cast<CDateTimeCtrl*>(getDlgItem(id));
}

CListCtrl& LogDlg::list() const {
    return *static_cast<CListCtrl*>(getDlgItem(kList));
}

bool LogDlg::isChecked(uint32_t id) const {
    return static_cast<CButton*>(getDlgItem(id))->getCheck() == BST_CHECKED;
}

// Sets up the controls in an order that matters: the formats are chosen before the pickers take
// them, and the margins are measured before the first layout uses them.
bool LogDlg::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    if (const Lnf* lnf = OemIdentifier::getInstance()->getLnf(); lnf && lnf->getImage(1)) {
        setWindowIcon(*this, *lnf->getImage(1));
    }

    AppConstants& constants = *AppConstants::getInstance();
    // Both start at the edition's defaults, so a throw from the first read keeps both, and one
    // from the second keeps the stored date format with the default time format.
    int32_t dateFormat = SetupDefaults::dateFormat();
    int32_t timeFormat = SetupDefaults::timeFormat();
    try {
        dateFormat = Setup::getInstance()->getInt(kSetupDateFormat, dateFormat);
        timeFormat = Setup::getInstance()->getInt(kSetupTimeFormat, timeFormat);
    } catch (const Exception& e) {
        // Without the settings store the edition's formats hold.
        debugPrintExceptionln(e);
    }
    // These ids are shared through AppConstants: eventTimeText reads them too, so the rows and the
    // export follow the same choice as the pickers.
    constants.setDateFormatId(dateFormat);
    constants.setTimeFormatId(timeFormat);
    const std::wstring datePicture = constants.getDatePickerFormat(constants.getDateFormatId());
    // Id 0 is the 12-hour clock with its AM/PM mark; any other id gives the 24-hour clock.
    const std::wstring timePicture = constants.getTimeFormatId() == 0 ? L"hh':'mm':'ss tt" : L"HH':'mm':'ss";
    for (const uint32_t id : {kFromDate, kToDate}) {
        picker(id).setFormat(datePicture);
    }
    for (const uint32_t id : {kFromTime, kToTime}) {
        picker(id).setFormat(timePicture);
    }

    const struct {
        const RangePoint& point;
        uint32_t check, date, time;
    } bounds[] = {{rememberedLower(), kFirstCheck, kFromDate, kFromTime},
                  {rememberedUpper(), kLastCheck, kToDate, kToTime}};
    for (const auto& bound : bounds) {
        static_cast<CButton*>(getDlgItem(bound.check))
            ->setCheck(bound.point.null ? BST_CHECKED : BST_UNCHECKED);
        // A null bound holds no date to show, so its pickers are disabled and get no time, the
        // same state that a click on the check box brings about.
        if (bound.point.null) {
            picker(bound.date).enableWindow(false);
            picker(bound.time).enableWindow(false);
        } else {
            const DateTime value = bound.check == kLastCheck ? upperShown() : bound.point.value;
            picker(bound.date).setTime(systemTimeOf(value));
            picker(bound.time).setTime(systemTimeOf(value));
        }
    }

    setWindowText(languageText("IDS_LOG"));
    setDlgItemText(kFromLabel, languageText("IDS_FROM"));
    setDlgItemText(kToLabel, languageText("IDS_TO"));
    setDlgItemText(kFirstCheck, languageText("IDS_FIRST"));
    setDlgItemText(kLastCheck, languageText("IDS_LAST"));
    setDlgItemText(kSearchButton, languageText("IDS_SEARCH"));
    setDlgItemText(kMoreButton, languageText("IDS_MORE"));
    // More and Export have nothing to work on before a search; fill enables them according to its
    // result.
    getDlgItem(kMoreButton)->enableWindow(false);
    setDlgItemText(kExportButton, languageText("IDS_EXPORT") + L"...");
    getDlgItem(kExportButton)->enableWindow(false);
    setDlgItemText(kPrintButton, languageText("IDS_PRINT") + L"...");
    getDlgItem(kPrintButton)->enableWindow(false);
    getDlgItem(kPrintButton)->showWindow(SW_HIDE);
    setDlgItemText(IDCANCEL, languageText("IDS_CLOSE"));

    // The controls must still stand where the template put them, since layout works from these
    // margins from now on. The layout call also stores the current size, which the first resize
    // takes as the minimum.
    recordMargins();
    const CRect client = getClientRect();
    layout(client.width(), client.height());
    // Set when an earlier dialog of this process has been resized; the limit found then holds for
    // this one too.
    if (smallestSize() != CSize()) {
        setMinimumTrackSize(*this, smallestSize());
    }

    CListCtrl& results = list();
    results.setExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT |
                             LVS_EX_DOUBLEBUFFER);
    results.setImageList(_eventImages, LVSIL_SMALL);
    // The column order is a contract: fill writes its texts by these indexes, and exportTo lists
    // its headings and cells in the same order.
    results.insertColumn(0, languageText("IDS_ADDRESS"), LVCFMT_LEFT, 133);
    results.insertColumn(1, nameHeading(), LVCFMT_LEFT, 150);
    results.insertColumn(2, timeHeading(), LVCFMT_LEFT, 154);
    results.insertColumn(3, languageText("IDS_EVENT_TYPE"), LVCFMT_LEFT, 115);
    results.insertColumn(4, languageText("IDS_TITLE"), LVCFMT_LEFT, 204);
    results.enableWindow(true);
    return true;
}

// Clicks on the dialog's own buttons end here with 0; others, such as Close, go on to the base
// class. A size message passes through the base class first, then the controls are moved.
LRESULT LogDlg::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && hiWord(wParam) == BN_CLICKED) {
        switch (loWord(wParam)) {
        case kSearchButton:
            onSearch();
            return 0;
        case kMoreButton:
            onMore();
            return 0;
        case kExportButton:
            onExport();
            return 0;
        case kFirstCheck:
        case kLastCheck:
            onFirstOrLast(loWord(wParam));
            return 0;
        case kPrintButton:
            return 0;
        default:
            break;
        }
    }
    const LRESULT result = AbstractSetupDialog::windowProc(message, wParam, lParam);
    // Size messages can come while the window is being made; before recordMargins has run the
    // margins are all unset, so _laidOut holds the layout back.
    if (message == WM_SIZE && _laidOut) {
        // The low half is the width and the high half the height: 0x012C0190 gives 400 by 300.
        const CSize size(static_cast<int32_t>(static_cast<uint16_t>(lParam & 0xFFFF)),
                         static_cast<int32_t>(static_cast<uint16_t>((lParam >> 16) & 0xFFFF)));
        if (size != _lastClientSize && smallestSize() == CSize()) {
            // The first resize of the process: the dialog never gets smaller than it was before it.
            smallestSize() = _lastClientSize;
            setMinimumTrackSize(*this, smallestSize());
        }
        layout(size.cx, size.cy);
    }
    return result;
}

// Measures each control from the edges it keeps its distance to: the list from all four, Export
// and Print from the left and the bottom, Close from the right and the bottom. With a client width
// of 800, a list that ends at 785 has a right margin of 15.
void LogDlg::recordMargins() {
    const CRect client = getClientRect();
    const CRect list = childRect(*getDlgItem(kList));
    const CRect exportButton = childRect(*getDlgItem(kExportButton));
    const CRect print = childRect(*getDlgItem(kPrintButton));
    const CRect close = childRect(*getDlgItem(IDCANCEL));
    _margins.listLeft = list.left;
    _margins.listTop = list.top;
    _margins.listRight = client.right - list.right;
    _margins.listBottom = client.bottom - list.bottom;
    _margins.exportLeft = exportButton.left;
    _margins.exportWidth = exportButton.width();
    _margins.buttonHeight = exportButton.height();
    _margins.exportBottom = client.bottom - exportButton.bottom;
    _margins.printLeft = print.left;
    _margins.closeWidth = close.width();
    _margins.closeRight = client.right - close.right;
    _margins.closeBottom = client.bottom - close.bottom;
    _laidOut = true;
}

// Applies the margins to a new client size: the list grows and the buttons just move. At a width
// of 1000 with list margins of 12 and 15, the list becomes 973 wide.
void LogDlg::layout(int32_t width, int32_t height) {
    _lastClientSize = CSize(width, height);
    const Margins& m = _margins;
    setWindowPos(*getDlgItem(kList), HWND_TOP, m.listLeft, m.listTop, width - m.listLeft - m.listRight,
                 height - m.listTop - m.listBottom, SWP_NOZORDER);
    // The height of Export serves for Print and Close as well, which works because the template
    // gives the three the same height. With a height of 600, a bottom margin of 5 and a button
    // height of 23, the top is 572.
    const int32_t buttonTop = height - m.exportBottom - m.buttonHeight;
    setWindowPos(*getDlgItem(kExportButton), HWND_TOP, m.exportLeft, buttonTop, 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE);
    setWindowPos(*getDlgItem(kPrintButton), HWND_TOP, m.printLeft, buttonTop, 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE);
    setWindowPos(*getDlgItem(IDCANCEL), HWND_TOP, width - m.closeRight - m.closeWidth,
                 height - m.closeBottom - m.buttonHeight, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    for (const uint32_t id : {kList, kExportButton, kPrintButton, static_cast<uint32_t>(IDCANCEL)}) {
        getDlgItem(id)->invalidate();
    }
}

void LogDlg::onFirstOrLast(uint32_t checkId) {
    // An automatic check box has changed its state before the click is reported, so this reads the
    // new state: a box just checked disables its pickers.
    const bool enable = !isChecked(checkId);
    const uint32_t date = checkId == kFirstCheck ? kFromDate : kToDate;
    const uint32_t time = checkId == kFirstCheck ? kFromTime : kToTime;
    picker(date).enableWindow(enable);
    picker(time).enableWindow(enable);
}

void LogDlg::onSearch() {
    // Joins the date of one picker with the time of the other, at 0 milliseconds. A checked box
    // gives the invalid value, whose words stay out of the condition because the open flags below
    // replace them.
    const auto pointOf = [this](uint32_t check, uint32_t dateId, uint32_t timeId) {
        if (isChecked(check)) {
            return DateTime::invalid();
        }
        SYSTEMTIME date;
        SYSTEMTIME time;
        picker(dateId).getTime(date);
        picker(timeId).getTime(time);
        return DateTime(date.wYear, date.wMonth, date.wDay, time.wHour, time.wMinute, time.wSecond, 0);
    };
    const DateTime lower = pointOf(kFirstCheck, kFromDate, kFromTime);
    const DateTime upper = pointOf(kLastCheck, kToDate, kToTime);
    const bool lowerOpen = isChecked(kFirstCheck);
    const bool upperOpen = isChecked(kLastCheck);
    // An open end becomes the smallest or largest 32-bit number, so one condition serves every
    // combination of the boxes: with First checked, any date above 0 passes the lower half.
    const uint32_t lowerDate = lowerOpen ? 0 : lower.getDate().getWord();
    const uint32_t lowerTime = lowerOpen ? 0 : lower.getTime().getWord();
    const uint32_t upperDate = upperOpen ? 0xFFFFFFFFu : upper.getDate().getWord();
    const uint32_t upperTime = upperOpen ? 0xFFFFFFFFu : upper.getTime().getWord();
    // The time counts only on the bound's own day: on the lower day an event must be at or after
    // the lower time, on a later day any time will do. Six numbers of at most ten digits make at
    // most 135 characters, which fits the buffer, and no typed text enters the condition.
    FormatableBuffer<256> condition;
    condition.format(
        "(date > %u OR (date = %u AND time >= %u)) AND (date < %u OR (date = %u AND time <= %u))", lowerDate,
        lowerDate, lowerTime, upperDate, upperDate, upperTime);

    // Goes in as the room in the page and comes back as the number of entries found.
    int32_t count = kPageSize;
    bool more = false;
    try {
        CWaitCursor wait;
        more =
            _reader.query(CallbackLogger::getInstance(), *_page, count, false, condition.getString(), true);
    } catch (const Exception& e) {
        // Leaving here keeps the rows on show, the buttons and the remembered range as they were.
        reportFailure(e.getMessage());
        return;
    }
    fill(count, more);
    // A range without hits empties the list but is not remembered, so the next dialog opens on the
    // last range that found something.
    if (count > 0) {
        rememberedLower() = RangePoint{lowerOpen, lower};
        rememberedUpper() = RangePoint{upperOpen, upper};
    } else {
        messageBox(this, languageText("IDS_NO_SEARCH_RESULTS"), productName(), MB_OK | MB_ICONINFORMATION);
    }
}

// Replaces the page on show with older events instead of adding to it. The pickers are not read: a
// range changed since the search takes effect with the next Search. The button is enabled just
// when the last query reported more, so a search has come before.
void LogDlg::onMore() {
    int32_t count = kPageSize;
    bool more = false;
    try {
        CWaitCursor wait;
        more = _reader.queryOlder(*_page, count);
    } catch (const Exception& e) {
        reportFailure(e.getMessage());
        return;
    }
    fill(count, more);
}

// Makes the list match the first count entries of _page; a count of 0 leaves it empty and
// disabled, with Export disabled too.
void LogDlg::fill(int32_t count, bool more) {
    CListCtrl& results = list();
    results.deleteAllItems();
    _shown = count;
    results.enableWindow(count >= 1);
    getDlgItem(kExportButton)->enableWindow(count >= 1);
    getDlgItem(kPrintButton)->enableWindow(count >= 1);
    getDlgItem(kMoreButton)->enableWindow(more);
    // Painting is held back while the rows go in. It has to be turned on again before the list is
    // invalidated, or the new rows would not appear.
    results.setRedraw(false);
    for (int32_t i = 0; i < count; ++i) {
        const CallbackLog& event = (*_page)[i];
        // Inserting makes the row with its first column and image; the other columns can be set
        // only once the row exists. The address is decoded by the code page, the recorder's name
        // and the title as UTF-8.
        results.insertItem(i, platform::sys::ansiToWide(event.siteAddress), eventTypeImage(event.eventType));
        results.setItemText(i, 1, shownUtf8(event.dvrName));
        results.setItemText(i, 2, platform::sys::ansiToWide(eventTimeText(event.dateTime)));
        results.setItemText(i, 3, eventTypeText(event.eventType));
        results.setItemText(i, 4, shownUtf8(event.eventTitle));
    }
    results.setRedraw(true);
    results.invalidate();
}

void LogDlg::reportFailure(const char* what) {
    // A null message becomes an empty one, since no string can be built from a null pointer.
    messageBox(this, platform::sys::ansiToWide(what ? what : ""), productName(), MB_OK | MB_ICONERROR);
}

void LogDlg::onExport() {
    // Labels and patterns alternate between bars, and a double bar ends the list.
    const std::wstring filter = languageText("IDS_TEXT_FILES") + L"(*.txt)|*.txt|" +
                                languageText("IDS_CSV_FILES") + L" (*.csv)|*.csv|" +
                                languageText("IDS_ALL_FILES") + L" (*.*)|*.*||";
    CFileDialog save(false, L"txt", L"", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    if (save.doModal() != IDOK) {
        return;
    }
    exportTo(save.getPathName(), save.getFileExt());
}

// The extension decides the format, whatever its case: "LOG.CSV" is written as CSV. Any extension
// other than these two writes no file.
void LogDlg::exportTo(const std::wstring& path, const std::wstring& extension) {
    const std::wstring kind = lowered(extension);
    if (kind != L"txt" && kind != L"csv") {
        return;
    }
    LogExport page({{20, 20}, {20, 18}, {18, 20}, {16, 16}, {16, 16}}, L"\t");
    page.headings = {languageText("IDS_ADDRESS"), nameHeading(), timeHeading(),
                     languageText("IDS_EVENT_TYPE"), languageText("IDS_TITLE")};
    // The smaller number keeps the loop within the entries that the last query filled; the rest of
    // the page may hold older data.
    const int32_t rows = std::min(list().getItemCount(), _shown);
    for (int32_t i = 0; i < rows; ++i) {
        const CallbackLog& event = (*_page)[i];
        // The cells are built from the events with the same conversions as in fill, so the file
        // shows the texts of the list.
        page.rows.push_back({platform::sys::ansiToWide(event.siteAddress), shownUtf8(event.dvrName),
                             platform::sys::ansiToWide(eventTimeText(event.dateTime)),
                             eventTypeText(event.eventType), shownUtf8(event.eventTitle)});
    }
    const std::string file = platform::sys::wideToUtf8(path);
    std::string failure;
    const bool written = kind == L"txt" ? page.writeText(file, failure) : page.writeCsv(file, failure);
    if (!written) {
        reportFailure(("cannot write " + file + ": " + failure).c_str());
    }
}
