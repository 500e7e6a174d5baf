/*
 * Runs the modal form for changing a password. The caller gives the stored current password and
 * the two display choices, onInitDialog lays the form out from them, and onOK runs its checks in
 * turn through check(). Only when they have passed does the new password become readable through
 * newPassword(). The record itself is left to the caller.
 */
#include "zezoz2/dialogs/users/PasswordSetupDialog.h"

#include "appdata/StoredSecrets.h"
#include "oem/Oem.h"
#include "oem/OemIdentifier.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ControlStyles.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Styles.h"
#include "uikit/DialogSupport.h"

using namespace platform::ui;
using platform::gfx::CRect;

namespace {
DialogTemplate passwordTemplate() {
    constexpr uint32_t kEdit = ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    DialogTemplate dialog;
    dialog.caption = L"Password";
    dialog.rect = dialogUnits(0, 0, 227, 90);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {L"STATIC", L"", PasswordSetupDialog::kCurrentLabel, dialogUnits(10, 12, 90, 12), SS_LEFT},
        {L"EDIT", L"", PasswordSetupDialog::kCurrentEdit, dialogUnits(106, 12, 108, 12), kEdit},
        {L"STATIC", L"", PasswordSetupDialog::kNewLabel, dialogUnits(10, 33, 90, 12), SS_LEFT},
        {L"EDIT", L"", PasswordSetupDialog::kNewEdit, dialogUnits(106, 34, 108, 12), kEdit},
        {L"STATIC", L"", PasswordSetupDialog::kConfirmLabel, dialogUnits(10, 48, 90, 12), SS_LEFT},
        {L"EDIT", L"", PasswordSetupDialog::kConfirmEdit, dialogUnits(106, 49, 108, 12), kEdit},
        {L"BUTTON", L"OK", IDOK, dialogUnits(62, 72, 50, 14), BS_DEFPUSHBUTTON | WS_TABSTOP},
        {L"BUTTON", L"Cancel", IDCANCEL, dialogUnits(114, 72, 50, 14), WS_TABSTOP},
    };
    return dialog;
}
} // namespace

PasswordSetupDialog::PasswordSetupDialog(const std::wstring& currentPassword, bool askCurrent, CWnd* parent)
    : AbstractSetupDialog(kTemplateId, IDOK, parent), _currentPassword(currentPassword), _askCurrent(askCurrent) {
    DialogTemplates::add(kTemplateId, passwordTemplate());
    bindControl(kCurrentEdit, _currentEdit);
    bindControl(kNewEdit, _newEdit);
    bindControl(kConfirmEdit, _confirmEdit);
}

bool PasswordSetupDialog::onInitDialog() {
    AbstractSetupDialog::onInitDialog();
    setWindowText(languageText("IDS_PASSWORD"));
    setDlgItemText(kCurrentLabel, languageText("IDS_CURRENT_PASSWORD"));
    setDlgItemText(kNewLabel, languageText("IDS_NEW_PASSWORD"));
    setDlgItemText(kConfirmLabel, languageText("IDS_CONFIRM_PASSWORD"));
    setDlgItemText(IDOK, languageText("IDS_OK"));
    setDlgItemText(IDCANCEL, languageText("IDS_CANCEL"));
    for (CEdit* edit : {&_currentEdit, &_newEdit, &_confirmEdit}) {
        edit->limitText(kMaxLength);
    }
    // With _askCurrent false the current-password row stays visible but greyed, unless the caller
    // hides it as well.
    getDlgItem(kCurrentLabel)->enableWindow(_askCurrent);
    _currentEdit.enableWindow(_askCurrent);
    // Read only here, so setHideCurrent() has to be called before the dialog opens. Hiding changes
    // the layout alone: whether onOK compares the current password depends on _askCurrent.
    if (_hideCurrent) {
        getDlgItem(kCurrentLabel)->showWindow(SW_HIDE);
        _currentEdit.showWindow(SW_HIDE);
        // Label and edit of both remaining rows move by the same amount, so their spacing is kept.
        // OK and Cancel stay where they are.
        for (uint32_t id : {kNewLabel, kNewEdit, kConfirmLabel, kConfirmEdit}) {
            CWnd* control = getDlgItem(id);
            CRect place = childRect(*control);
            place.top -= kHiddenRowShift;
            place.bottom -= kHiddenRowShift;
            control->moveWindow(place);
        }
    }
    return true;
}

// Hands its argument back so that onOK can warn and return in one condition.
bool PasswordSetupDialog::check(bool passed, const char* warningKey) {
    if (!passed) {
        messageBox(this, languageText(warningKey), productName(), MB_OK | MB_ICONWARNING);
    }
    return passed;
}

void PasswordSetupDialog::onOK() {
    // Operator passwords are stored as digests in every edition, so the typed one is compared as one.
    const std::string typedCurrent = passwordDigest(platform::sys::wideToAnsi(_currentEdit.getWindowText()));
    const std::string current = platform::sys::wideToAnsi(_currentPassword);
    const std::wstring typedNew = _newEdit.getWindowText();
    // The order of the operands matters: when the current password isn't asked, check() is not
    // reached and no warning appears. The checks stop at the first failure, so the user sees one
    // warning at a time.
    if (_askCurrent && !check(typedCurrent == current, "IDS_CURRENT_PASSWORD_INCORRECT")) {
        return;
    }
    if (!check(typedNew == _confirmEdit.getWindowText(), "IDS_NEW_PASSWORD_MISMATCH")) {
        return;
    }
    if (!check(OemIdentifier::getInstance()->getOem()->isValidPassword(typedNew), "IDS_WARNING_PASSWORD")) {
        return;
    }
    // Kept as typed, not as a digest, unlike the current password given to the constructor.
    _newPassword = typedNew;
    endDialog(IDOK);
}
