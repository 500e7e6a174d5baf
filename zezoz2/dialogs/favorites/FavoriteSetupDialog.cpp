#include "zezoz2/dialogs/favorites/FavoriteSetupDialog.h"

#include <algorithm>

#include "appdata/Favorite.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/favorites/FavoriteEditing.h"

using namespace platform::ui;

namespace {
using D = FavoriteSetupDialog;

DialogTemplate favoriteTemplate() {
    DialogTemplate dialog;
    dialog.rect = dialogUnits(0, 0, 286, 222);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {L"STATIC", L"Name", D::kNameLabel, dialogUnits(12, 12, 78, 12), SS_LEFT},
        {L"EDIT", L"", D::kNameEdit, dialogUnits(96, 12, 160, 12), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"STATIC", L"Description", D::kDescriptionLabel, dialogUnits(12, 27, 78, 12), SS_LEFT},
        {L"EDIT", L"", D::kDescriptionEdit, dialogUnits(96, 27, 160, 25),
         ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP},
        {L"STATIC", L"Layout", D::kLayoutLabel, dialogUnits(12, 55, 78, 12), SS_LEFT},
        {L"COMBOBOX", L"", D::kLayoutList, dialogUnits(96, 55, 160, 131), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
        {L"SysListView32", L"", D::kSlotList, dialogUnits(12, 74, 262, 119),
         LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"OK", IDOK, dialogUnits(91, 204, 50, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(143, 204, 50, 14), WS_TABSTOP},
    };
    return dialog;
}
} // namespace

FavoriteSetupDialog::FavoriteSetupDialog(Favorite& favorite, bool adding, CWnd* parent)
    : AbstractSetupDialog(kTemplateId, IDOK, parent), _favorite(favorite), _adding(adding), _list(favorite) {
    DialogTemplates::add(kTemplateId, favoriteTemplate());
    bindControl(kNameEdit, _name);
    bindControl(kDescriptionEdit, _description);
    bindControl(kLayoutList, _layout);
    bindControl(kSlotList, _list);
}

FavoriteSetupDialog::~FavoriteSetupDialog() = default;

bool FavoriteSetupDialog::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    setWindowText(languageText(_adding ? "IDS_ADD_FAVORITE" : "IDS_EDIT_FAVORITE"));
    for (const auto& [id, key] : {std::pair{kNameLabel, "IDS_NAME"}, std::pair{kDescriptionLabel, "IDS_DESCRIPTION"},
                                  std::pair{kLayoutLabel, "IDS_LAYOUT"}, std::pair{uint32_t(IDOK), "IDS_OK"},
                                  std::pair{uint32_t(IDCANCEL), "IDS_CANCEL"}}) {
        setDlgItemText(id, languageText(key));
    }
    FavoriteEditing::fillLayouts(_layout, _favorite.getLayout());
    _name.setWindowText(platform::sys::ansiToWide(_favorite.getName()));
    _description.setWindowText(platform::sys::ansiToWide(_favorite.getDescription()));
    _name.limitText(kNameLength);
    _description.limitText(kDescriptionLength);
    _list.setupList();
    getDlgItem(IDOK)->enableWindow(!_name.getWindowText().empty());
    return true;
}

void FavoriteSetupDialog::onOK() {
    const std::wstring name = _name.getWindowText();
    if (name.empty()) {
        return;
    }
    if (FavoriteEditing::isNameTaken(_favorite.getId(), name)) {
        messageBox(this, languageText("IDS_ENTER_DIFFERENT_FAVORITE_NAME"), productName(), MB_OK | MB_ICONWARNING);
        return;
    }
    // The slots were written by the list as they were chosen.
    _favorite.setName(platform::sys::wideToAnsi(name));
    _favorite.setDescription(platform::sys::wideToAnsi(_description.getWindowText()));
    _favorite.setLayout(std::max(_layout.getCurSel(), 0));
    endDialog(IDOK);
}

LRESULT FavoriteSetupDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kNameEdit && ((wParam >> 16) & 0xFFFF) == EN_CHANGE) {
        getDlgItem(IDOK)->enableWindow(!_name.getWindowText().empty());
        return 0;
    }
    return AbstractSetupDialog::windowProc(message, wParam, lParam);
}
