/*
 * Builds the password prompt from a template made in code and hands back the text entered. The
 * constructor registers the template and binds the edit field, onInitDialog puts in the texts of
 * the chosen language, and onOK keeps the entry for password().
 */
#include "zirovezo/PasswordDialog.h"

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Styles.h"
#include "zirovezo/ControlStrings.h"

using namespace platform::ui;

namespace {

DialogTemplate passwordTemplate() {
    DialogTemplate dialog;
    dialog.caption = L"Login";
    dialog.rect = platform::gfx::CRect(0, 0, 280, 110);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {L"STATIC", L"Password", PasswordDialog::kPasswordLabel, platform::gfx::CRect(14, 22, 94, 40), SS_RIGHT},
        {L"EDIT", L"", PasswordDialog::kPasswordEdit, platform::gfx::CRect(102, 18, 266, 42),
         ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {L"BUTTON", L"OK", IDOK, platform::gfx::CRect(98, 70, 178, 96), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, platform::gfx::CRect(186, 70, 266, 96), WS_TABSTOP},
    };
    return dialog;
}

} // namespace

PasswordDialog::PasswordDialog(uint32_t languageId, CWnd* parent)
    : CDialog(kTemplateId, parent), _languageId(languageId) {
    // The template has to be registered under its id before the dialog is created from that id.
    DialogTemplates::add(kTemplateId, passwordTemplate());
    bindControl(kPasswordEdit, _edit);
}

bool PasswordDialog::onInitDialog() {
    // These texts replace the English ones of the template, which only serve as placeholders.
    setWindowText(controlString(1005, _languageId));
    setDlgItemText(kPasswordLabel, controlString(1006, _languageId));
    setDlgItemText(IDOK, controlString(1000, _languageId));
    setDlgItemText(IDCANCEL, controlString(1001, _languageId));
    _edit.limitText(kMaxPasswordLength);
    return true;
}

void PasswordDialog::onOK() {
    // The text is copied before the dialog ends, so password() does not depend on the edit field
    // afterwards. Only this path fills it; without OK it stays empty.
    _password = _edit.getWindowText();
    endDialog(IDOK);
}
