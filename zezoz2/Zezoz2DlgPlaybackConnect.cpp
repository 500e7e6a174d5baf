// The playback connections of the main window: a site's recordings on its recorder, and a backup file or a
// recorder disk played from this computer (messages 0x513 and 0x514).
#include "appdata/RecordText.h"
#include "appdata/Site.h"
#include "platform/sys/CodePage.h"
#include "zezoz2/panels/search/EventSearchPanel.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/Zezoz2Dlg.h"

using platform::com::Variant;

namespace {
constexpr DISPID kCamera = 0x6;
constexpr DISPID kInitPlaybackCamera = 0x200;
constexpr DISPID kConnectPlayback = 0x202;
constexpr DISPID kSetPlaybackCamera2 = 0x30D;
// Differs from 0 and 1, the origins for which the playback connect and disconnect handlers update
// a site record.
constexpr uint32_t kStorageOrigin = 6;

std::wstring wide(const std::string& text) {
    return platform::sys::ansiToWide(text);
}

} // namespace

// Works on its own copy of the site. A refused account prompt or an unresolved address ends the
// attempt before the control is touched, though the layout has already been applied in the second
// case. The texts are read after both steps.
void Zezoz2Dlg::connectSitePlayback(Site site, int32_t origin, const DateTime* time) {
    if (!site.getAutoLogin() && !promptSiteAccount(site, origin, origin == 1)) {
        return;
    }
    applyRecordLayout(site.getLayout());
    if (!resolveSiteAddress(site)) {
        return;
    }
    const std::wstring name = wide(site.getName()), address = wide(site.getAddress());
    const std::wstring user = wide(site.getUser()), password = wide(site.getPassword());
    const std::wstring id = wide(idText(site.getId()));
    _control.invoke(kInitPlaybackCamera);
    // Each tile gets the same recorder and account; the index fills both the first and the eighth
    // argument, so tile 3 passes 3 in both places.
    for (int16_t tile = 0; tile < Site::kCameras; ++tile) {
        _control.invoke(kSetPlaybackCamera2,
                        {Variant::i2(tile), Variant::text(name), Variant::text(address),
                         Variant::i2(static_cast<int16_t>(site.getPlaybackPort())), Variant::text(user),
                         Variant::text(password), Variant::i2(MainWindowUtilities::encType()), Variant::i2(tile), Variant::text(id),
                         Variant::ui4(static_cast<uint32_t>(origin))});
    }
    _playbackSource = kRemoteSource;
    setConnectionState(kConnecting);
    // The wish has to be stored before the connect call, because the calendar and time-slice
    // handlers read it to pick the day and the moment.
    if (time) {
        _pendingPlayback.select(PendingPlayback::kGivenTime, *time);
    } else {
        _pendingPlayback.select(PendingPlayback::kLatest);
    }
    _control.invoke(kConnectPlayback);
}

void Zezoz2Dlg::connectStoragePlayback(const std::wstring& path) {
    // Made on first use and then reused, so later storages opened in this window carry the same
    // id.
    if (!_storageSiteId) {
        _storageSiteId = std::make_unique<UniqueID>();
    }
    const std::wstring id = wide(idText(*_storageSiteId));
    _control.invoke(kInitPlaybackCamera);
    for (int16_t tile = 0; tile < Site::kCameras; ++tile) {
        // The path travels in the address position; port, account and encryption value stay 0 or
        // empty.
        _control.invoke(kSetPlaybackCamera2,
                        {Variant::i2(tile), Variant::text(L"Storage"), Variant::text(path), Variant::i2(0),
                         Variant::text(L""), Variant::text(L""), Variant::i2(0), Variant::i2(tile), Variant::text(id),
                         Variant::ui4(kStorageOrigin)});
    }
    _playbackSource = kLocalStorageSource;
    setConnectionState(kConnecting);
    // Set at once to the full number, the same value the system-information handler gives for
    // local storage.
    if (_eventPanel) {
        _eventPanel->cameraCount = Site::kCameras;
        _eventPanel->updateCameraBoxes(_eventPanel->selectedDate().getWord() != Date::kInvalidWord);
    }
    // A storage opens at its first recording, whereas a site without a given time opens at its
    // latest.
    _pendingPlayback.select(PendingPlayback::kEarliest);
    _control.invoke(kConnectPlayback);
}

void Zezoz2Dlg::onOpenStorage(const wchar_t* path, intptr_t mode) {
    // Other modes and a null path are ignored without a message.
    if (path && (mode == 1 || mode == 4)) {
        connectStoragePlayback(path);
    }
}
