/*
 * Shows a small modal prompt built from a template in code and hands back the text typed into it.
 * The constructor registers the template and binds the edit, onInitDialog fills in the translated
 * texts, and onOK stores the entry that password() returns.
 */
#include "zezoz2/dialogs/users/PasswordOnlySetupDialog.h"

#include "platform/sys/CodePage.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;

namespace {
DialogTemplate passwordOnlyTemplate() {
    DialogTemplate dialog;
    dialog.caption = L"Password";
    dialog.rect = dialogUnits(0, 0, 167, 38);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {L"STATIC", L"", PasswordOnlySetupDialog::kLabel, dialogUnits(9, 7, 67, 12), SS_LEFT},
        {L"EDIT", L"", PasswordOnlySetupDialog::kEdit, dialogUnits(85, 6, 76, 12),
         ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"OK", IDOK, dialogUnits(50, 24, 63, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
    };
    return dialog;
}
} // namespace

PasswordOnlySetupDialog::PasswordOnlySetupDialog(CWnd* parent) : AbstractSetupDialog(kTemplateId, IDOK, parent) {
    DialogTemplates::add(kTemplateId, passwordOnlyTemplate());
    bindControl(kEdit, _edit);
}

bool PasswordOnlySetupDialog::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    setWindowText(languageText("IDS_PASSWORD"));
    setDlgItemText(kLabel, languageText("IDS_PASSWORD"));
    setDlgItemText(IDOK, languageText("IDS_OK"));
    _edit.limitText(kMaxLength);
    return true;
}

// Any text is accepted, an empty one too. This is the only place that sets _password, so leaving
// without OK keeps what it held before.
void PasswordOnlySetupDialog::onOK() {
    _password = platform::sys::wideToAnsi(_edit.getWindowText());
    endDialog(IDOK);
}
