#pragma once

#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"

namespace platform::browser {

// The texts of the login prompt; "%s" in the message stands for the server.
struct LoginPromptTexts {
    std::wstring caption = L"Login";
    std::wstring message = L"The server %s asks for a user name and password.";
    std::wstring user = L"User name:";
    std::wstring password = L"Password:";
    std::wstring ok = L"OK";
    std::wstring cancel = L"Cancel";
};

// The user-name and password prompt of a page that asks for an HTTP login. What is typed is handed to
// the page's request once and kept nowhere else.
class LoginPromptDialog : public ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 0x7B01;
    enum : uint32_t { kMessage = 1001, kRealm, kUserLabel, kUser, kPasswordLabel, kPassword };

    LoginPromptDialog(const LoginPromptTexts& texts, const std::wstring& server, const std::wstring& realm,
                      ui::CWnd* parent);

    // IDOK with the answers filled, or IDCANCEL.
    intptr_t ask(std::wstring& user, std::wstring& password);

    // The operator's part: what is typed.
    void type(const std::wstring& user, const std::wstring& password);

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    LoginPromptTexts _texts;
    std::wstring _server;
    std::wstring _realm;
    ui::CEdit _user;
    ui::CEdit _password;
    std::wstring _typedUser;
    std::wstring _typedPassword;
};

} // namespace platform::browser
