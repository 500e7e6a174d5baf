/*
 * Builds and runs the modal login prompt. The constructor registers a template made from the given
 * texts and binds the two edit fields; ask then runs the dialog, onInitDialog fills in the server
 * and realm, and onOK moves the typed text into members. ask hands these to the caller and empties
 * them.
 */
#include "platform/browser/LoginPrompt.h"

#include "platform/ui/ControlStyles.h"
#include "platform/ui/Styles.h"

namespace platform::browser {
namespace {
using ui::CRect;

std::wstring replaced(std::wstring text, const std::wstring& server) {
    // Only the first %s is replaced, and a text without one is returned unchanged. Plain
    // replacement leaves other percent signs alone.
    const std::size_t at = text.find(L"%s");
    if (at != std::wstring::npos) {
        text.replace(at, 2, server);
    }
    return text;
}

ui::DialogTemplate loginTemplate(const LoginPromptTexts& texts) {
    using namespace ui;
    DialogTemplate dialog;
    dialog.caption = texts.caption;
    dialog.rect = CRect(0, 0, 380, 176);
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    dialog.items = {
        {L"STATIC", L"", LoginPromptDialog::kMessage, CRect(12, 12, 368, 48), SS_LEFT},
        {L"STATIC", L"", LoginPromptDialog::kRealm, CRect(12, 50, 368, 68), SS_LEFT},
        {L"STATIC", texts.user, LoginPromptDialog::kUserLabel, CRect(12, 78, 120, 98), SS_LEFT},
        {L"EDIT", L"", LoginPromptDialog::kUser, CRect(124, 76, 368, 100), WS_TABSTOP | ES_AUTOHSCROLL},
        {L"STATIC", texts.password, LoginPromptDialog::kPasswordLabel, CRect(12, 108, 120, 128), SS_LEFT},
        {L"EDIT", L"", LoginPromptDialog::kPassword, CRect(124, 106, 368, 130),
         WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD},
        {L"BUTTON", texts.ok, IDOK, CRect(200, 140, 280, 166), WS_TABSTOP | BS_DEFPUSHBUTTON},
        {L"BUTTON", texts.cancel, IDCANCEL, CRect(288, 140, 368, 166), WS_TABSTOP},
    };
    return dialog;
}
} // namespace

LoginPromptDialog::LoginPromptDialog(const LoginPromptTexts& texts, const std::wstring& server,
                                     const std::wstring& realm, ui::CWnd* parent)
    : CDialog(kTemplateId, parent), _texts(texts), _server(server), _realm(realm) {
    // Registered for each prompt, because the caption, labels and buttons come from its own texts.
    ui::DialogTemplates::add(kTemplateId, loginTemplate(texts));
    bindControl(kUser, _user);
    bindControl(kPassword, _password);
}

intptr_t LoginPromptDialog::ask(std::wstring& user, std::wstring& password) {
    const intptr_t result = doModal();
    if (result == ui::IDOK) {
        // After Cancel the caller's strings stay as they were. After OK the swap leaves their old
        // contents in the members, which the clears below empty.
        user.swap(_typedUser);
        password.swap(_typedPassword);
    }
    _typedUser.clear();
    _typedPassword.clear();
    return result;
}

void LoginPromptDialog::type(const std::wstring& user, const std::wstring& password) {
    // Writes to the controls that onOK reads, so the text takes the same path as keyboard input.
    _user.setWindowText(user);
    _password.setWindowText(password);
}

bool LoginPromptDialog::onInitDialog() {
    CDialog::onInitDialog();
    setDlgItemText(kMessage, replaced(_texts.message, _server));
    setDlgItemText(kRealm, _realm);
    return true;
}

void LoginPromptDialog::onOK() {
    // The fields are read before they are emptied, and both happen before the base class ends the
    // dialog.
    _typedUser = _user.getWindowText();
    _typedPassword = _password.getWindowText();
    _user.setWindowText(L"");
    _password.setWindowText(L"");
    CDialog::onOK();
}

} // namespace platform::browser
