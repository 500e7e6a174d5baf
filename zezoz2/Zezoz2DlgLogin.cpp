// The main window's login: the operator's login (0x501), the start for a backup file without login
// (0x503), the integration server's login (0x52C) and its lost-connection notice.
#include <QCoreApplication>
#include <QEventLoop>
#include <QString>

#include <vector>

#include "appdata/Authorizer.h"
#include "appdata/StoredSecrets.h"
#include "appdata/UserContainer.h"
#include "oem/OemIdentifier.h"
#include "platform/com/Bstr.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/MessageBox.h"
#include "uikit/DialogSupport.h"
#include "zezoz2/LoginDialog.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;

namespace {
// Counts UTF-16 units including the terminator, so an address can hold at most 49 characters.
constexpr int32_t kAddressLength = 50;
// The settings that follow the user: the sequences and the setup and backup menus.
constexpr int32_t kUserSettingsGroups = 12;

const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

bool equalsNoCase(const std::wstring& a, const std::wstring& b) {
    return QString::compare(QString::fromStdWString(a), QString::fromStdWString(b), Qt::CaseInsensitive) == 0;
}

std::u16string utf16(const std::wstring& text) {
    return platform::com::toUtf16(text);
}
} // namespace

// Keeps the event loop running until the window has painted once. WaitForMoreEvents sleeps between
// events instead of spinning, and the handle test ends the wait if the window is destroyed before
// it ever paints. Other handlers can run while this waits.
void Zezoz2Dlg::waitForFirstPaint() {
    while (!_paintedOnce && getSafeHwnd() != 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Makes one login attempt per call. A refusal or a declined close posts WM_LOGIN and returns, so
// the next attempt starts from the message loop and the calls don't nest.
void Zezoz2Dlg::onLogin() {
    waitForFirstPaint();
    std::wstring user;
    std::wstring password;
    if (!_commandLineInfo.user.empty()) {
        // Swapping with the empty locals empties the command line's name and password, so they are
        // tried once; if they are refused, the next attempt shows the dialog.
        user.swap(_commandLineInfo.user);
        password.swap(_commandLineInfo.password);
    } else {
        std::vector<std::wstring> names;
        {
            // The lock covers only the copying of the names. The block ends before the modal
            // dialog opens, so the user list isn't held while the operator types.
            UserContainer& users = *UserContainer::getInstance();
            MutexLock lock(users.mutex());
            for (const auto& [id, record] : users.records()) {
                names.push_back(platform::sys::ansiToWide(record->getName()));
            }
        }
        LoginDialog dialog(productName(), names, false, nullptr, true, edition().defaultUserName(), this);
        dialog.setTypedName(_refusedLoginName);
        if (dialog.doModal() != IDOK) {
            if (messageBox(this, languageText("IDS_CONFIRM_CLOSE"), productName(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
                endDialog(IDOK);
            } else {
                postMessage(getSafeHwnd(), WM_LOGIN, 0, 0);
            }
            return;
        }
        user = dialog.getUserName();
        password = dialog.getPassword();
    }
    const int32_t result =
        Authorizer::getInstance()->login(platform::sys::wideToAnsi(user), platform::sys::wideToAnsi(password));
    if (result == Authorizer::kUnknownUser || result == Authorizer::kWrongPassword) {
        messageBox(this, languageText(result == Authorizer::kUnknownUser ? "IDS_UNKNOWN_USER" : "IDS_INVALID_PASSWORD"),
                   productName(), MB_OK | MB_ICONERROR);
        // The next login dialog shows the name again.
        _refusedLoginName = user;
        postMessage(getSafeHwnd(), WM_LOGIN, 0, 0);
        return;
    }
    _refusedLoginName.clear();
    // The edition's default user works without the integration server: closing the handle here
    // makes the test of _ims below skip the server login.
    if (_ims && equalsNoCase(platform::sys::ansiToWide(Authorizer::getInstance()->user().getName()),
                             edition().defaultUserName())) {
        IMSClose(&_ims);
        _ims = nullptr;
    }
    // A copy of the program for the second monitor logs in with it.
    _loginPassword = password;
    if (_ims) {
        // The server knows the typed password, or its salted digest in the editions that encrypt.
        _typedPassword = edition().usesEncryptedFolder()
                             ? platform::sys::ansiToWide(passwordDigest(platform::sys::wideToAnsi(password)))
                             : password;
        // Both copies needed later, _loginPassword and _typedPassword, have been taken by now.
        password.assign(password.size(), L'\0');
        showButton(4118, false);
        // Sent rather than posted, because the server's answer decides whether the program starts
        // at all.
        const LRESULT imsResult = sendMessage(getSafeHwnd(), WM_IMS_LOGIN, 0, 0);
        if (imsResult < 0) {
            wipeLoginPassword();
            postMessage(getSafeHwnd(), WM_LOGIN, 0, 0);
            return;
        }
    }
    // The password is wiped only after this call, which may start the programs for the second
    // monitor.
    startAfterLogin();
    wipeLoginPassword();
    onSetupChanged(kUserSettingsGroups);
}

// Replaces the authorizer's current user with a blank one holding just the two playback rights.
// This must come before startAfterLogin, which reads the rights from that same object.
void Zezoz2Dlg::onBackupFileStart() {
    waitForFirstPaint();
    User& user = Authorizer::getInstance()->user();
    user = User();
    user.setAuthority(kLocalPlaybackRight | kBackupPlaybackRight);
    startAfterLogin();
    onSetupChanged(kUserSettingsGroups);
}

// Returns 0 after a successful login and -1 otherwise; onLogin takes a negative result as a reason
// to ask again. _typedPassword is empty on every return.
LRESULT Zezoz2Dlg::onImsLogin() {
    if (!_ims || _imsAddresses.empty()) {
        _typedPassword.clear();
        return -1;
    }
    std::vector<IMSServer> servers(_imsAddresses.size());
    for (size_t i = 0; i < servers.size(); ++i) {
        servers[i].size = sizeof(IMSServer);
        // Cuts the address to leave room for the terminator: one of 60 characters keeps its first
        // 49, and the zero goes to index 49.
        const std::u16string address = utf16(_imsAddresses[i]).substr(0, kAddressLength - 1);
        std::copy(address.begin(), address.end(), servers[i].address);
        servers[i].address[address.size()] = u'\0';
        // Ports are matched to addresses by index, so _imsPorts needs at least as many entries as
        // _imsAddresses.
        servers[i].port = _imsPorts[i];
    }
    _control.ShowMessage(L"통합관리시스템에 연결 중입니다.", 0);
    const std::u16string user = utf16(platform::sys::ansiToWide(Authorizer::getInstance()->user().getName()));
    std::u16string password = utf16(_typedPassword);
    const int32_t result = IMSLoginWith(_ims, servers.data(), static_cast<int32_t>(servers.size()), user.c_str(),
                                        password.c_str(), 1);
    // The login call reads this buffer through c_str(), so it is overwritten only afterwards.
    // Assigning the same length replaces the characters, which clear() alone would not do.
    password.assign(password.size(), u'\0');
    _typedPassword.assign(_typedPassword.size(), L'\0');
    _typedPassword.clear();
    _control.HideMessage();
    if (result == IMS_OK) {
        _imsLoggedIn = true;
        return 0;
    }
    std::wstring text;
    if (result == 405 || result == 406) {
        text = L"통합관리시스템의 사용자 인증에 실패했습니다.";
    } else if (result == IMS_NO_CONNECTION) {
        text = L"통합관리시스템에 연결할 수 없습니다.\r\n\r\n네트워크 상태를 확인하여 주십시오.";
    } else {
        text = L"통합관리시스템에 연결할 수 없습니다.\r\n\r\n오류 코드 : " + std::to_wstring(result) + L".";
    }
    messageBox(this, text, productName(), MB_OK | MB_ICONERROR);
    return -1;
}

// Hands the notice over to the window's message queue, with the dialog coming in through the user
// pointer. Type and value travel as plain numbers, so nothing depends on the message structure
// after the callback returns.
void Zezoz2Dlg::onImsMessage(IMS_HANDLE, const IMSMessage* message, void* user) {
    if (message && message->type == IMS_MESSAGE_CONNECTION_LOST && user) {
        postMessage(static_cast<Zezoz2Dlg*>(user)->handle(), WM_IMS_NOTICE, static_cast<WPARAM>(message->type),
                    static_cast<LPARAM>(message->value));
    }
}

void Zezoz2Dlg::onImsNotice(int32_t type, intptr_t value) {
    if (type != IMS_MESSAGE_CONNECTION_LOST) {
        return;
    }
    // Cleared before the message box, since other handlers can run while the box is open. A logoff
    // ends the session too, but without a warning.
    _imsLoggedIn = false;
    if (value != IMS_REASON_LOGOFF) {
        messageBox(this, L"통합관리시스템과의 연결이 끊어졌습니다.", productName(), MB_OK | MB_ICONWARNING);
    }
}
