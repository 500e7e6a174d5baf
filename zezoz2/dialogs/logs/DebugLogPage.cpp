/*
 * Shows the debug log as a two-column list that is filled once, while the page is being set up.
 * onInitDialog makes the columns, fill copies the records and turns them into rows, and
 * fitContentsColumn then widens the contents column by the number of rows. That order matters,
 * because the last step counts the rows already in the list.
 */
#include "zezoz2/dialogs/logs/DebugLogPage.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "appdata/DebugLogger.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/ScrollInfo.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

namespace {
constexpr int32_t kBorderWidth = 1;
// The room beside a cell's text.
constexpr int32_t kTimePadding = 12;
// The list holds this many rows before its vertical scroll bar shows.
constexpr int32_t kRowsWithoutScrollBar = 26;

DialogTemplate debugLogPageTemplate() {
    DialogTemplate page;
    page.rect = dialogUnits(0, 0, 360, 270);
    page.style = WS_CHILD;
    page.items = {
        {CListCtrl::kClassName, L"", DebugLogPage::kList, dialogUnits(0, 0, 360, 230),
         LVS_REPORT | WS_BORDER | WS_TABSTOP},
    };
    return page;
}

// Must keep the shape of the sample string measured in onInitDialog, or the column width no longer
// fits: 5 March 2024, 9:07:02 gives "2024-03-05 09:07:02".
std::wstring timeText(const DateTime& when) {
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"%d-%02d-%02d %02d:%02d:%02d", when.getYear(),
                  when.getMonth(), when.getDay(), when.getHour(), when.getMinute(), when.getSecond());
    return text;
}
} // namespace

DebugLogPage::DebugLogPage() {
    DialogTemplates::add(kTemplateId, debugLogPageTemplate());
    bindControl(kList, _list);
}

bool DebugLogPage::onInitDialog() {
    AbstractTabPage::onInitDialog();
    _list.setExtendedStyle(LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // 120 pixels, or as wide as a time when the list's font draws it wider.
    const int32_t timeWidth =
        std::max(kTimeWidth, QFontMetrics(_list.widget()->font()).horizontalAdvance("0000-00-00 00:00:00") +
                                 kTimePadding);
    _list.insertColumn(0, languageText("IDS_TIME"), LVCFMT_CENTER, timeWidth);
    // A provisional width that leaves room for the scroll bar; fitContentsColumn replaces it once
    // the rows are in.
    _list.insertColumn(1, languageText("IDS_CONTENTS"), LVCFMT_CENTER,
                       _list.getWindowRect().width() - 2 * kBorderWidth - systemScrollBarWidth() -
                           (timeWidth + 2));
    fill();
    fitContentsColumn();
    return true;
}

void DebugLogPage::fill() {
    std::vector<DebugLog> lines;
    {
        // A copy under the logger's lock; the rows are made without it.
        DebugLogger& logger = *DebugLogger::getInstance();
        MutexLock lock(logger.mutex());
        lines.reserve(logger.records().size());
        for (const auto& [id, line] : logger.records()) {
            lines.push_back(*line);
        }
    }
    MutexLock lock(_list.getLock());
    _list.setRedraw(false);
    for (const DebugLog& line : lines) {
        // Inserting at the current count appends, so rows keep the order of the logger's records.
        _list.insertRow(_list.getItemCount(), {timeText(line.getDateTime()), platform::sys::ansiToWide(line.getMessage())});
    }
    _list.setRedraw(true);
}

void DebugLogPage::fitContentsColumn() {
    int32_t width = _list.getWindowRect().width() - 2 * kBorderWidth - _list.getColumnWidth(0);
    // With 25 rows the contents column takes all the width beside the time column; from 26 on it
    // gives up the scroll bar's width.
    if (_list.getItemCount() >= kRowsWithoutScrollBar) {
        width -= systemScrollBarWidth();
    }
    _list.setColumnWidth(1, width);
}
