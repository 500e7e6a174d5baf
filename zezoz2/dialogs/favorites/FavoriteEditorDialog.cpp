/*
 * Shows a favorite's name, description and layout in controls and writes them back on request.
 * FavoriteGroupSetupDialog builds on it: it supplies the template, runs this onInitDialog before
 * filling its own controls, and calls storeFields when the operator accepts. Nothing is written to
 * the favorite until the name has passed both checks, and closing the dialog is left to the
 * derived class.
 */
#include "zezoz2/dialogs/favorites/FavoriteEditorDialog.h"

#include <algorithm>
#include <string>

#include "appdata/Favorite.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlNotify.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/favorites/FavoriteEditing.h"

using namespace platform::ui;

// The derived class's template has to contain controls with these ids for the members to reach
// them.
FavoriteEditorDialog::FavoriteEditorDialog(uint32_t templateId, Favorite& favorite, bool adding, CWnd* parent)
    : AbstractSetupDialog(templateId, IDOK, parent), _favorite(favorite), _adding(adding) {
    bindControl(kNameEdit, _name);
    bindControl(kDescriptionEdit, _description);
    bindControl(kLayoutList, _layout);
}

FavoriteEditorDialog::~FavoriteEditorDialog() = default;

bool FavoriteEditorDialog::onInitDialog() {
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
    // Set here for the starting text; later edits are followed in windowProc.
    getDlgItem(IDOK)->enableWindow(!_name.getWindowText().empty());
    return true;
}

// An empty name is refused silently, a taken one with a warning; both leave the favorite as it
// was.
bool FavoriteEditorDialog::storeFields() {
    const std::wstring name = _name.getWindowText();
    if (name.empty()) {
        return false;
    }
    if (FavoriteEditing::isNameTaken(_favorite.getId(), name)) {
        messageBox(this, languageText("IDS_ENTER_DIFFERENT_FAVORITE_NAME"), productName(), MB_OK | MB_ICONWARNING);
        return false;
    }
    _favorite.setName(platform::sys::wideToAnsi(name));
    _favorite.setDescription(platform::sys::wideToAnsi(_description.getWindowText()));
    // No selection is -1, which is stored as 0, no change.
    _favorite.setLayout(std::max(_layout.getCurSel(), 0));
    return true;
}

LRESULT FavoriteEditorDialog::windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // The low word is the control id and the high word its notification, so only edits of the name
    // end here.
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kNameEdit && ((wParam >> 16) & 0xFFFF) == EN_CHANGE) {
        getDlgItem(IDOK)->enableWindow(!_name.getWindowText().empty());
        return 0;
    }
    return AbstractSetupDialog::windowProc(message, wParam, lParam);
}
