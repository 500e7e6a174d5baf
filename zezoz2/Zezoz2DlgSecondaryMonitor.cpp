// The programs the main window opens on the second monitor after a login.
#include "appdata/Authorizer.h"
#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "platform/sys/CodePage.h"
#include "uikit/MultiMonitor.h"
#include "zezoz2/SecondaryMonitorPrograms.h"
#include "zezoz2/Zezoz2Dlg.h"

// Needs at least two monitors. The programs object is created on first use and kept for later
// logins.
void Zezoz2Dlg::startSecondaryPrograms() {
    if (MultiMonitor::getInstance()->getMonitorCount() < 2) {
        return;
    }
    if (!_secondaryPrograms) {
        _secondaryPrograms = std::make_unique<SecondaryMonitorPrograms>();
    }
    const std::string user =
        platform::sys::wideToUtf8(platform::sys::ansiToWide(Authorizer::getInstance()->user().getName()));
    std::string password = platform::sys::wideToUtf8(_loginPassword);
    _secondaryPrograms->start(Setup::getInstance()->getInt(kSetupSecondaryMonitor, 0), user, password);
    // The UTF-8 copy is overwritten once start() has returned, and then the member it came from.
    password.assign(password.size(), '\0');
    wipeLoginPassword();
}

void Zezoz2Dlg::wipeLoginPassword() {
    // Writes zeros over the characters at unchanged length first, because clear() alone would only
    // reset the length.
    _loginPassword.assign(_loginPassword.size(), L'\0');
    _loginPassword.clear();
}
