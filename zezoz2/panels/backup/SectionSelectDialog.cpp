#include "zezoz2/panels/backup/SectionSelectDialog.h"

#include <iterator>

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

namespace {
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

SectionSelectDialog::SectionSelectDialog(const std::map<int32_t, std::wstring>& sections, CWnd* parent)
    : AbstractSetupDialog(kTemplateId, kNoTab, parent), _sections(sections) {
    DialogTemplates::add(kTemplateId, sectionTemplate());
    bindControl(kListId, _list);
}

std::map<int32_t, std::wstring> SectionSelectDialog::numbered(const std::vector<int32_t>& values) {
    std::map<int32_t, std::wstring> sections;
    for (size_t i = 0; i < values.size(); ++i) {
        sections.emplace(values[i], std::to_wstring(i + 1));
    }
    return sections;
}

bool SectionSelectDialog::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    setWindowText(languageText("IDS_BACKUP"));
    for (const auto& [section, text] : _sections) {
        _list.addString(text);
    }
    return true;
}

void SectionSelectDialog::onOK() {
    const int selected = _list.getCurSel();
    const size_t position = selected < 0 ? 0 : static_cast<size_t>(selected);
    if (position < _sections.size()) {
        _chosen = std::next(_sections.begin(), static_cast<std::ptrdiff_t>(position))->first;
    }
    endDialog(IDOK);
}
