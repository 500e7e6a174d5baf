/*
 * Adds the rights box and the button rules to the user table that TableListPage provides. showRow
 * hands the row and the row count to updateButtonsAndRights, which sets the three buttons and
 * fills the read-only box from rightsText. changed notifies the settings listeners when the
 * changed user is the one logged in.
 */
#include "zezoz2/dialogs/setup/AuthoritySetupPage.h"

#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/dialogs/users/UserRights.h"

using namespace platform::ui;

AuthoritySetupPage::AuthoritySetupPage() : TableListPage(kUserList, "IDS_USER") {
    DialogTemplates::add(kTemplateId, pageTemplate(kUserList, {L"EDIT", L"", kRightsBox, dialogUnits(160, 0, 199, 218),
                                                               ES_MULTILINE | ES_READONLY | WS_BORDER}));
    bindControl(kRightsBox, _rights);
}

AuthoritySetupPage::~AuthoritySetupPage() = default;

std::wstring AuthoritySetupPage::rightsText(int32_t row) const {
    if (row < 0) {
        return {};
    }
    std::wstring text = L" [" + languageText("IDS_AUTHORITY") + L"]\r\n";
    User user;
    // When the user cannot be copied, the box shows the heading alone.
    if (!copyOf(row, user)) {
        return text;
    }
    if (user.getAuthority() == 0) {
        return text + L"    " + languageText("IDS_NONE") + L"\r\n";
    }
    for (const UserRight& right : UserRights::shown()) {
        if (user.hasRight(right.bit)) {
            text += L"  + " + languageText(right.labelKey) + L"\r\n";
        }
    }
    return text;
}

void AuthoritySetupPage::updateButtonsAndRights(int32_t row, int32_t rowCount) {
    getDlgItem(kAddButton)->enableWindow(rowCount < kMaxUsers);
    getDlgItem(kEditButton)->enableWindow(row >= 0);
    // The row test comes first, so no item text is read for row -1. A default user is recognised
    // by the text in column 0, and Remove stays disabled for it.
    getDlgItem(kRemoveButton)->enableWindow(row >= 0 && !UserRights::isDefaultUser(_list.getItemText(row, 0)));
    _rights.setWindowText(rightsText(row));
}

void AuthoritySetupPage::showRow(int32_t row) {
    updateButtonsAndRights(row, _list.getItemCount());
}

void AuthoritySetupPage::fitList() {
    _list.fitLastColumn(kBarRows);
}

void AuthoritySetupPage::changed(const UniqueID& id) {
    if (Authorizer::getInstance()->user().getId() == id) {
        Setup::getInstance()->notifyListeners(kSetupGroupUserRights);
    }
}
