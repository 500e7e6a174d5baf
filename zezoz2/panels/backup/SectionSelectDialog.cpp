/*
 * Offers recording sections in a list and hands back the map key of the chosen line. The
 * constructor copies the map and registers the template, onInitDialog() fills the list in map
 * order, and fitTexts() then widens it. onOK() turns the row number back into a key by walking the
 * same map, so rows and map must stay in step.
 */
#include "zezoz2/panels/backup/SectionSelectDialog.h"

#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <iterator>

#include "basekit/CalendarFormat.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Styles.h"
#include "platform/ui/WindowPos.h"
#include "uikit/AppConstants.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

namespace {
// Room in a line besides its text.
constexpr int32_t kLineMargin = 8;

std::wstring timeText(const Time& time) {
    const AppConstants& constants = *AppConstants::getInstance();
    return platform::sys::ansiToWide(formatTime(constants.getTimeFormat(constants.getTimeFormatId()), time));
}

DialogTemplate sectionTemplate() {
    DialogTemplate dialog;
    dialog.caption = L"Section";
    dialog.rect = dialogUnits(0, 0, 64, 110);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {L"BUTTON", L"OK", IDOK, dialogUnits(7, 89, 50, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {CListBox::kClassName, L"", SectionSelectDialog::kListId, dialogUnits(7, 7, 49, 75),
         LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    };
    return dialog;
}
} // namespace

// The base receives only the template's id; the template itself is registered here, ahead of
// doModal().
SectionSelectDialog::SectionSelectDialog(const std::map<int32_t, std::wstring>& sections, CWnd* parent)
    : AbstractSetupDialog(kTemplateId, kNoTab, parent), _sections(sections) {
    DialogTemplates::add(kTemplateId, sectionTemplate());
    bindControl(kListId, _list);
}

// Numbers follow the position in values, but the map sorts by value: {5, 9} lists "1" then "2",
// while {9, 5} lists "2" first. A repeated value keeps its first text, as emplace() does not
// overwrite.
std::map<int32_t, std::wstring> SectionSelectDialog::numbered(const std::vector<int32_t>& values,
                                                               const std::map<int32_t, Interval>& spans) {
    std::map<int32_t, std::wstring> sections;
    for (size_t i = 0; i < values.size(); ++i) {
        std::wstring text = std::to_wstring(i + 1);
        if (const auto span = spans.find(values[i]); span != spans.end()) {
            text += L"   " + timeText(span->second.getBegin().getTime()) + L" ~ " +
                    timeText(span->second.getEnd().getTime());
        }
        sections.emplace(values[i], text);
    }
    return sections;
}

bool SectionSelectDialog::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    setWindowText(languageText("IDS_BACKUP"));
    // The list has no sorting style, so rows stay in map order, as onOK() needs.
    for (const auto& [section, text] : _sections) {
        _list.addString(text);
    }
    fitTexts();
    return true;
}

void SectionSelectDialog::fitTexts() {
    QWidget* list = _list.widget();
    const QFontMetrics lines(list->font());
    int32_t longest = 0;
    for (const auto& [section, text] : _sections) {
        longest = std::max<int32_t>(longest, lines.horizontalAdvance(QString::fromStdWString(text)));
    }
    const int32_t scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const CRect listPlace = childRect(_list);
    const int32_t listWidth = std::max(listPlace.width(), longest + scrollBar + 2 * kLineMargin);
    const int32_t captionWidth = titleBarWidth(getWindowText());
    const CRect client = getClientRect();
    // With a client 100 wide, a list 80 wide at x 10, a longest text of 120 and a scroll bar of
    // 16, the list needs 152 and the client 172, so both grow by 72. The dialog never shrinks.
    const int32_t grown = std::max({client.width(), listWidth + 2 * listPlace.left, captionWidth}) - client.width();
    if (grown <= 0) {
        return;
    }
    _list.moveWindow(CRect(listPlace.left, listPlace.top, listPlace.right + grown, listPlace.bottom));
    const CRect frame = getWindowRect();
    // Both sides move to keep the dialog centred; for an odd growth of 5, the left moves by 2 and
    // the right by 3.
    moveWindow(CRect(frame.left - grown / 2, frame.top, frame.right + grown - grown / 2, frame.bottom));
}

void SectionSelectDialog::onOK() {
    const int selected = _list.getCurSel();
    const size_t position = selected < 0 ? 0 : static_cast<size_t>(selected);
    // With no sections this test fails and _chosen stays 0.
    if (position < _sections.size()) {
        _chosen = std::next(_sections.begin(), static_cast<std::ptrdiff_t>(position))->first;
    }
    endDialog(IDOK);
}
