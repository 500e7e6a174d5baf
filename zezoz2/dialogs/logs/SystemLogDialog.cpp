/*
 * Shows a private copy of the system log page by page and exports it. load takes the copy in
 * reverse order and shows the first page; the paging buttons then only move through that copy, and
 * exportTo writes all of it. _page, _pagesLeft and _morePages together describe the position, so
 * each paging handler has to keep them in step with the list, the read-out and the enabled
 * buttons. Entry texts come from SystemLogColumns both on screen and in the exported file.
 */
#include "zezoz2/dialogs/logs/SystemLogDialog.h"

#include <algorithm>
#include <cwctype>

#include "appdata/LogExport.h"
#include "appdata/SystemLogger.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScrollInfo.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/logs/SystemLogTexts.h"

using namespace platform::ui;

namespace {
constexpr int32_t kTypeWidth = 100;
constexpr int32_t kDateWidth = 80;
constexpr int32_t kTimeWidth = 90;
constexpr int32_t kBorderWidth = 1;
// The list holds this many rows before its vertical scroll bar shows.
constexpr int32_t kRowsWithoutScrollBar = 35;

DialogTemplate systemLogTemplate() {
    DialogTemplate dialog;
    dialog.caption = L"System Log";
    dialog.rect = dialogUnits(0, 0, 465, 331);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {CListCtrl::kClassName, L"", SystemLogDialog::kList, dialogUnits(4, 4, 457, 306),
         LVS_REPORT | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"<<", SystemLogDialog::kBeginButton, dialogUnits(4, 314, 17, 14), WS_TABSTOP},
        {L"BUTTON", L"<", SystemLogDialog::kForwardButton, dialogUnits(23, 314, 17, 14), WS_TABSTOP},
        {L"STATIC", L"", SystemLogDialog::kPageText, dialogUnits(41, 317, 55, 8), SS_CENTER},
        {L"BUTTON", L">", SystemLogDialog::kBackwardButton, dialogUnits(97, 314, 17, 14), WS_TABSTOP},
        {L"BUTTON", L">>", SystemLogDialog::kEndButton, dialogUnits(116, 314, 17, 14), WS_TABSTOP},
        {L"BUTTON", L"Export", SystemLogDialog::kExportButton, dialogUnits(299, 314, 52, 14), WS_TABSTOP},
        {L"BUTTON", L"Reload", SystemLogDialog::kReloadButton, dialogUnits(354, 314, 52, 14), WS_TABSTOP},
        {L"BUTTON", L"Close", IDOK, dialogUnits(409, 314, 52, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
    };
    return dialog;
}

std::wstring lowered(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// Page 2 of 3 with 2500 entries reads "2 / 3 (2500)".
std::wstring readOut(int32_t page, int32_t pages, int32_t entries) {
    wchar_t text[64];
    std::swprintf(text, sizeof text / sizeof text[0], L"%d / %d (%d)", page, pages, entries);
    return text;
}
} // namespace

SystemLogDialog::SystemLogDialog(CWnd* parent) : AbstractSetupDialog(kTemplateId, kNoTab, parent) {
    DialogTemplates::add(kTemplateId, systemLogTemplate());
}

SystemLogDialog::~SystemLogDialog() = default;

// The list is created from the template and not held as a member, so it is looked up at each call
// and can be used only while the dialog's controls exist.
CListCtrl& SystemLogDialog::list() const {
    return *static_cast<CListCtrl*>(getDlgItem(kList));
}

bool SystemLogDialog::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    setWindowText(languageText("IDS_SYSTEM_LOG"));
    setDlgItemText(kBeginButton, languageText("IDS_BEGIN"));
    setDlgItemText(kForwardButton, languageText("IDS_FORWARD"));
    setDlgItemText(kBackwardButton, languageText("IDS_BACKWARD"));
    setDlgItemText(kEndButton, languageText("IDS_END"));
    setDlgItemText(kExportButton, languageText("IDS_EXPORT"));
    setDlgItemText(kReloadButton, languageText("IDS_RELOAD"));
    setDlgItemText(IDOK, languageText("IDS_CLOSE"));

    CListCtrl& entries = list();
    entries.setExtendedStyle(LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    entries.insertColumn(0, languageText("IDS_TYPE"), LVCFMT_LEFT, kTypeWidth);
    entries.insertColumn(1, languageText("IDS_DATE"), LVCFMT_LEFT, kDateWidth);
    entries.insertColumn(2, languageText("IDS_TIME"), LVCFMT_LEFT, kTimeWidth);
    // Provisional, with room kept for the scroll bar; load ends by setting the width that fits the
    // rows.
    entries.insertColumn(3, languageText("IDS_CONTENTS"), LVCFMT_LEFT,
                         entries.getWindowRect().width() - 2 * kBorderWidth - systemScrollBarWidth() -
                             (kTypeWidth + kDateWidth + kTimeWidth + 2));
    load();
    return true;
}

void SystemLogDialog::onOK() {
    endDialog(IDOK);
}

LRESULT SystemLogDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && hiWord(wParam) == BN_CLICKED) {
        switch (loWord(wParam)) {
        case kBeginButton: onFirst(); return 0;
        case kForwardButton: onPrevious(); return 0;
        case kBackwardButton: onNext(); return 0;
        case kEndButton: onLast(); return 0;
        case kExportButton: onExport(); return 0;
        case kReloadButton:
            // load shows the first page but leaves _page alone, so it has to be reset beforehand
            // or the read-out would name the old page.
            _page = 1;
            load();
            return 0;
        default: break;
        }
    }
    return AbstractSetupDialog::windowProc(message, wParam, lParam);
}

int32_t SystemLogDialog::pageCount() const {
    // Rounds up: 2500 entries give (2500 + 999) / 1000 = 3 pages and 1000 give 1. An empty log
    // gives 0.
    return (static_cast<int32_t>(_records.size()) + kPageSize - 1) / kPageSize;
}

void SystemLogDialog::load() {
    CWaitCursor wait;
    {
        // A copy under the logger's lock: the log may grow while the dialog shows it.
        SystemLogger& logger = *SystemLogger::getInstance();
        MutexLock lock(logger.mutex());
        // Entries of the last copy are overwritten in place.
        _records.resize(logger.records().size());
        auto copy = _records.begin();
        // Walks the records from back to front, so index 0 of the copy is the last record.
        // showPage and exportTo rely on this order and do no sorting of their own.
        for (auto entry = logger.records().rbegin(); entry != logger.records().rend(); ++entry) {
            *copy++ = *entry->second;
        }
    }
    writeReadOut();
    showPage(1);
    // Exactly 1000 entries still fit on one page, so all four paging buttons are then disabled and
    // _pagesLeft is 0.
    const bool several = static_cast<int32_t>(_records.size()) > kPageSize;
    _morePages = several;
    _pagesLeft = several ? pageCount() : 0;
    enablePaging(false, several);
    // Has to follow showPage, since it depends on the number of rows in the list.
    fitContentsColumn();
}

void SystemLogDialog::onNext() {
    ++_page;
    if (_morePages) {
        enablePaging(true, true);
        showPage(_page);
        // _pagesLeft counts the current page and those after it. With 2500 entries it is 3 on page
        // 1 and 2 on page 2; the step to page 3 makes it 1, which marks the last page and disables
        // the forward direction.
        if (--_pagesLeft == 1) {
            enablePaging(true, false);
            _morePages = false;
        }
    }
    writeReadOut();
}

void SystemLogDialog::onPrevious() {
    --_page;
    showPage(_page);
    // Having stepped back, there is always a page ahead; the way back closes on reaching page 1.
    enablePaging(_page > 1, true);
    // Undoes the countdown of onNext: going from page 3 of 3 to page 2 raises it from 1 to 2.
    ++_pagesLeft;
    _morePages = true;
    writeReadOut();
}

void SystemLogDialog::onFirst() {
    enablePaging(false, true);
    showPage(1);
    // Restores the full count that load sets for a log of several pages, so that onNext counts
    // down correctly from page 1.
    _pagesLeft = pageCount();
    _morePages = true;
    _page = 1;
    writeReadOut();
}

void SystemLogDialog::onLast() {
    enablePaging(true, false);
    showPage(pageCount());
    _page = pageCount();
    writeReadOut();
    // Only the current page is left, the same state onNext reaches by counting down, so onPrevious
    // can continue from either.
    _pagesLeft = 1;
    _morePages = false;
}

void SystemLogDialog::showPage(int32_t page) {
    CListCtrl& entries = list();
    // Redrawing is off while up to a thousand rows are replaced, so the list isn't painted for
    // each change; invalidate then has the finished page painted.
    entries.setRedraw(false);
    entries.deleteAllItems();
    // Both bounds are clamped to the number of records. Page 3 of 2500 entries covers 2000 up to
    // but excluding 2500, so 500 rows; a page past the end, or an empty log, gives no rows.
    const size_t first = std::min(_records.size(), static_cast<size_t>(std::max(page - 1, 0)) * kPageSize);
    const size_t end = std::min(_records.size(), first + kPageSize);
    // One object serves the whole page, so its cached texts are shared by the rows.
    SystemLogColumns columns;
    entries.insertRows(0, end - first, [&](size_t row, std::vector<std::wstring>& texts) {
        columns.fill(_records[first + row], texts);
    });
    entries.setRedraw(true);
    entries.invalidate();
}

void SystemLogDialog::writeReadOut() {
    setDlgItemText(kPageText, readOut(_page, pageCount(), static_cast<int32_t>(_records.size())));
}

// The paging handlers change _page without checking its range; they count on the buttons that
// would leave it being disabled here.
void SystemLogDialog::enablePaging(bool back, bool ahead) {
    getDlgItem(kBeginButton)->enableWindow(back);
    getDlgItem(kForwardButton)->enableWindow(back);
    getDlgItem(kBackwardButton)->enableWindow(ahead);
    getDlgItem(kEndButton)->enableWindow(ahead);
}

void SystemLogDialog::fitContentsColumn() {
    CListCtrl& entries = list();
    int32_t width = entries.getWindowRect().width() - 2 * kBorderWidth - kTypeWidth - kDateWidth - kTimeWidth;
    if (entries.getItemCount() >= kRowsWithoutScrollBar) {
        width -= systemScrollBarWidth();
    }
    entries.setColumnWidth(3, width);
}

void SystemLogDialog::onExport() {
    // Each entry is a label and a pattern separated by "|", and "||" ends the list.
    const std::wstring filter = languageText("IDS_TEXT_FILES") + L"(*.txt)|*.txt|" +
                                languageText("IDS_CSV_FILES") + L" (*.csv)|*.csv|" +
                                languageText("IDS_ALL_FILES") + L" (*.*)|*.*||";
    CFileDialog save(false, L"txt", L"", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    if (save.doModal() == IDOK) {
        exportTo(save.getPathName(), save.getFileExt());
    }
}

void SystemLogDialog::exportTo(const std::wstring& path, const std::wstring& extension) {
    const std::wstring kind = lowered(extension);
    // The extension alone picks the format, so a name chosen under the "all files" filter must
    // still end in one of these two.
    if (kind != L"txt" && kind != L"csv") {
        messageBox(this, languageText("IDS_EXPORT_TYPE_UNKNOWN"), productName(), MB_OK | MB_ICONWARNING);
        return;
    }
    CWaitCursor wait;
    LogExport log({{20, 20}, {20, 20}, {20, 20}, {20, 20}}, L" ");
    log.headings = {languageText("IDS_TYPE"), languageText("IDS_DATE"), languageText("IDS_TIME"),
                    languageText("IDS_CONTENTS")};
    // Rows come from the dialog's copy, so the logger's lock isn't needed, and entries logged
    // since the last load are not in the file.
    log.rows.reserve(_records.size());
    SystemLogColumns columns;
    for (const SystemLog& entry : _records) {
        log.rows.push_back(columns.of(entry));
    }
    const std::string file = platform::sys::wideToUtf8(path);
    std::string failure;
    if (!(kind == L"txt" ? log.writeText(file, failure) : log.writeCsv(file, failure))) {
        messageBox(this, path + L"\r\n\r\n" + platform::sys::utf8ToWide(failure), productName(),
                   MB_OK | MB_ICONERROR);
    }
}
