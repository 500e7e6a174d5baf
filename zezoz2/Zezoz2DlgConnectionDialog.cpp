// What opens the connection dialog: the connect command and the setup menu's remote setup.
#include "appdata/Site.h"
#include "platform/sys/CodePage.h"
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"
#include "zezoz2/dialogs/connect/ConnectionDialog.h"
#include "zezoz2/Zezoz2Dlg.h"

namespace {
constexpr int32_t kRemoteSetupForm = 2;
// Added to the plain form number when _ims is set: live, playback and remote setup are 0, 1 and 2,
// and become 3, 4 and 5.
constexpr int32_t kImsForms = 3;
} // namespace

// Runs the dialog modally and returns when it closes. The tag argument selects the constructor
// that opens the dialog on its backup page.
void Zezoz2Dlg::runConnectionDialog(int32_t form, bool onBackupPage) {
    ZeroconfServiceBrowser* browser = &_discovery;
    if (onBackupPage) {
        ConnectionDialog dialog(form, browser, ConnectionDialog::OnBackupPage{}, this);
        dialog.doModal();
    } else {
        ConnectionDialog dialog(form, browser, this);
        dialog.doModal();
    }
}

void Zezoz2Dlg::connectCommand() {
    // In playback mode with _ims set this gives 1 + 3 = 4.
    const int32_t form = (_mode == kPlaybackMode ? 1 : 0) + (_ims ? kImsForms : 0);
    runConnectionDialog(form, _commandLineInfo.service == zezoz2::CommandLineInfo::kServicePlaybackBackup);
}

// Opens setup for the recorder behind the selected camera, or the connection dialog when that
// camera has no connection.
void Zezoz2Dlg::remoteSetup() {
    const int16_t camera = _control.GetCamera();
    const bool connected = _control.Connecting(camera) || _control.Connected(camera);
    if (!connected) {
        runConnectionDialog(kRemoteSetupForm + (_ims ? kImsForms : 0), false);
        return;
    }
    if (_ims) {
        // The site was remembered by onConnectSite; without one the command does nothing.
        if (_rememberedSite) {
            connectSiteSetup(*_rememberedSite, 0);
        }
        return;
    }
    const bool live = _mode == kLiveMode;
    const zezoz2::Zirovezo::SiteInfo shown = live ? _control.GetLiveSiteInfo(camera) : _control.GetPlaybackSiteInfo(camera);
    const UniqueID id(platform::sys::wideToUtf8(shown.siteId).c_str());
    Site site;
    // The stored site comes first, then the found recorder; a site built from what the control
    // reports is the last resort.
    if (findSite(id, site)) {
        connectSiteSetup(site, 0);
        return;
    }
    if (const Site* found = _autoSiteTree ? _autoSiteTree->findSite(id) : nullptr) {
        connectSiteSetup(*found, 0);
        return;
    }
    Site made;
    made.setName(platform::sys::wideToAnsi(shown.siteName));
    made.setAddress(platform::sys::wideToAnsi(shown.address));
    // The setup port is derived from the port in use: a live port of 5000 gives 5002, and a
    // playback port of 5001 gives 5002 as well.
    made.setSetupPort(static_cast<uint16_t>(shown.port) + (live ? 2 : 1));
    connectSiteSetup(made, 0);
}
