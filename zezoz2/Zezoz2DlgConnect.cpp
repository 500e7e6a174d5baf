// The main window's connection requests (log-out, sites, favorites, auto-discovered recorders, events,
// drops and sequence steps), the live connection of a site and what the live events do to the window's
// connection state.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstring>

#include "appdata/ConnectionItems.h"
#include "appdata/FavoriteContainer.h"
#include "appdata/RecordText.h"
#include "appdata/SiteContainer.h"
#include "appdata/StoredSecrets.h"
#include "basekit/DebugOutput.h"
#include "oem/OemCode.h"
#include "oem/OemIdentifier.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/MessageBox.h"
#include "protocol/ddns/DdnsException.h"
#include "protocol/ddns/JuniperClient.h"
#include "uikit/DialogSupport.h"
#include "uikit/PopupMenu.h"
#include "zezoz2/dialogs/sites/AutoSiteTreeBox.h"
#include "zezoz2/LoginDialog.h"
#include "zezoz2/MainWindowUtilities.h"
#include "zezoz2/Zezoz2Dlg.h"

using namespace platform::ui;
using platform::com::ComPtr;
using platform::com::Variant;

namespace {
constexpr DISPID kCamera = 0x6;
constexpr DISPID kInitLiveCamera = 0x120;
constexpr DISPID kSetLiveCamera = 0x121;
constexpr DISPID kConnectLive = 0x122;
// The directory service's host-name suffix of the edition that names recorders by MAC.
constexpr const char* kDirectoryDomainSuffix = ".oakt.invalid";

constexpr DISPID kLiveCameraDragDropped = 0x123;
constexpr DISPID kShowLoading = 0x10C;
constexpr DISPID kConnectSetup = 0x300;
constexpr const char16_t* kConnectionInfoProgId = u"Zirovezo.ComConnectionInfo.1";
constexpr const char16_t* kCameraInfoProgId = u"Zirovezo.ComCameraInfo.1";

// An info object of the viewer control, made by its ProgID; null when it cannot be made.
ComPtr<IDispatch> createInfoObject(const char16_t* progId) {
    CLSID clsid{};
    ComPtr<IDispatch> object;
    // The object is created only when the ProgID resolves to a class; a failure of either step
    // gives the same null result.
    if (CLSIDFromProgID(progId, &clsid) != S_OK ||
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, platform::com::IID_IDispatch, object.putVoid()) != S_OK) {
        return {};
    }
    return object;
}

// Looks the name up on the object and then sets the property. A name the object does not know is
// skipped without a report, so a misspelled name shows up only as a value that never arrives.
void putByName(IDispatch* object, const char16_t* name, const Variant& value) {
    DISPID id = 0;
    const char16_t* names[] = {name};
    if (object->GetIDsOfNames(platform::com::IID_NULL, names, 1, 0, &id) == S_OK) {
        platform::com::invokeByDispid(object, id, DISPATCH_PROPERTYPUT, {value});
    }
}

const Oem& edition() {
    return *OemIdentifier::getInstance()->getOem();
}

std::wstring wide(const std::string& text) {
    return platform::sys::ansiToWide(text);
}

// The layout index of a site's or favorite's layout value; -1 keeps the current layout.
int32_t layoutIndexOf(int32_t layout) {
    // Stored layouts count from 1 and indexes from 0: 1 gives 0 and 7 gives 6. Everything outside
    // 0 to 7, negative values included, gives index 7.
    return layout == 0 ? -1 : layout >= 1 && layout <= 7 ? layout - 1 : 7;
}

} // namespace

// Copies the record out while the container is locked, so the caller can go on using it after the
// lock is gone. On a miss the caller's object is left as it was.
bool Zezoz2Dlg::findSite(const UniqueID& id, Site& site) const {
    SiteContainer& sites = *SiteContainer::getInstance();
    MutexLock lock(sites.mutex());
    const Site* found = sites.find(id);
    if (found) {
        site = *found;
    }
    // The pointer is only compared with null here; the record behind it belongs to the container.
    return found != nullptr;
}

// Works as findSite does, with the favorites' own container and mutex, and leaves the caller's
// object alone on a miss.
bool Zezoz2Dlg::findFavorite(const UniqueID& id, Favorite& favorite) const {
    FavoriteContainer& favorites = *FavoriteContainer::getInstance();
    MutexLock lock(favorites.mutex());
    const Favorite* found = favorites.find(id);
    if (found) {
        favorite = *found;
    }
    return found != nullptr;
}

// In playback mode the switch to live mode takes the place of the explicit disconnection.
// Otherwise the sequence stops before the connections end, so that it is no longer running while
// the window waits.
void Zezoz2Dlg::onLogout() {
    // The secondary-monitor programs come later.
    if (_mode == kPlaybackMode) {
        changeMode(kLiveMode);
    } else {
        if (isSequenceRunning()) {
            stopSequence();
        }
        disconnectAndWait(kDisconnectLive | kDisconnectPlayback | kDisconnectSetup, 5000);
    }
    showLeftPanel(false);
    showRightPanel(false);
    // The login is posted, so it starts after this handler has returned and the panels are hidden.
    postMessage(getSafeHwnd(), WM_LOGIN, 0, 0);
}

// Returns true when the caller may go on and connect. A running sequence and an existing
// connection each have their own question, and an idle window asks nothing.
bool Zezoz2Dlg::confirmNewConnection(int32_t what) {
    if (isSequenceRunning()) {
        if (messageBox(this, languageText("IDS_CONFIRM_STOP_SEQUENCE"), productName(), MB_YESNO | MB_ICONQUESTION) !=
            IDYES) {
            return false;
        }
        stopSequence();
        // For a sequence only the live connections end, whatever the caller passed in what.
        disconnectAndWait(kDisconnectLive, 0);
        return true;
    }
    if (!connectingOrConnected()) {
        return true;
    }
    if (messageBox(this, languageText("IDS_CONFIRM_NEW_CONNECTION"), productName(), MB_YESNO | MB_ICONQUESTION) !=
        IDYES) {
        return false;
    }
    disconnectAndWait(what, 0);
    return true;
}

// The mode picks the target: 0 and 3 connect live, 1 and 4 connect playback, 2 and 5 open remote
// setup. Modes 3 and 4 also remember the site. An item of another type, or a null one, is ignored.
void Zezoz2Dlg::onConnectSite(ConnectionItem* item, int32_t mode) {
    auto* request = dynamic_cast<ConnectionSiteItem*>(item);
    if (!request) {
        return;
    }
    const Site& site = request->site();
    // Remote setup returns before the confirmation, so running live and playback connections stay
    // up.
    if (mode == 2 || mode == 5) {
        connectSiteSetup(site, 0);
        return;
    }
    if (!confirmNewConnection(kDisconnectLive | kDisconnectPlayback)) {
        return;
    }
    if (mode == 3 || mode == 4) {
        // Stored after the confirmation but before the connection attempt, so it stays even if the
        // attempt fails. remoteSetup reads it when _ims is set.
        _rememberedSite = std::make_unique<Site>(site);
    }
    if (mode == 1 || mode == 4) {
        // An invalid time is handed on as a null pointer, which tells the playback connection that
        // no start time was requested.
        connectSitePlayback(site, 0, request->time() == DateTime::invalid() ? nullptr : &request->time());
    } else if (mode == 0 || mode == 3) {
        connectSiteLive(site, 0);
    }
}

void Zezoz2Dlg::onConnectFavorite(ConnectionItem* item, intptr_t lParam) {
    auto* request = dynamic_cast<ConnectionFavoriteItem*>(item);
    if (!request || !confirmNewConnection(kDisconnectLive)) {
        return;
    }
    if (lParam == 0) {
        connectFavoriteLive(request->favorite());
    }
}

// Found recorders connect with origin 1, which makes promptSiteAccount write a typed account back
// to the found-recorder tree.
void Zezoz2Dlg::onConnectAutoSite(ConnectionItem* item, int32_t mode) {
    auto* request = dynamic_cast<ConnectionAutoSiteItem*>(item);
    if (!request) {
        return;
    }
    if (mode == 2) {
        connectSiteSetup(request->site(), 1);
        return;
    }
    if (!confirmNewConnection(kDisconnectLive | kDisconnectPlayback)) {
        return;
    }
    // The account is replaced in a copy, so the request keeps its own site unchanged.
    Site site = request->site();
    site.setCredentials("", false, "");
    if (mode == 0) {
        connectSiteLive(site, 1);
    } else if (_mode == kPlaybackMode) {
        connectSitePlayback(site, 1, nullptr);
    }
}

// Connects to the recorder that reported an event, with origin 3. The event carries its own
// description of the site, and a stored site with the same MAC takes its place.
void Zezoz2Dlg::onConnectCallback(ConnectionItem* item, intptr_t lParam) {
    auto* request = dynamic_cast<ConnectionCallbackItem*>(item);
    if (!request || !confirmNewConnection(kDisconnectLive | kDisconnectPlayback)) {
        return;
    }
    Site site = request->site();
    // Without this test, an event that has no MAC would match the first stored site that has none
    // either.
    if (!site.getMac().empty()) {
        SiteContainer& sites = *SiteContainer::getInstance();
        // The lock covers the search and the copy, and ends with this block. The connection below
        // may open a login dialog, which must not run with the container locked.
        MutexLock lock(sites.mutex());
        for (const auto& [id, stored] : sites.records()) {
            if (stored->getMac() == site.getMac()) {
                site = *stored;
                break;
            }
        }
    }
    if (lParam == 0) {
        connectSiteLive(site, 3);
    } else if (_mode == kPlaybackMode) {
        connectSitePlayback(site, 3, &request->time());
    }
}

void Zezoz2Dlg::onDropCamera(ConnectionItem* item, int32_t origin) {
    auto* request = dynamic_cast<AbstractSiteCameraItem*>(item);
    if (!request || request->getScreen() < 0 || request->getCamera() < 0) {
        return;
    }
    // Only a running sequence has to give way. Other connections are kept, because the dropped
    // camera joins what the tiles already show.
    if (isSequenceRunning() && !confirmNewConnection(kDisconnectLive)) {
        return;
    }
    if (_mode == kLiveMode) {
        dropSiteCamera(request->site(), request->getScreen(), request->getCamera(), origin);
    }
}

// Handles one step of the sequence. The id names a favorite or a site, and only the matching one
// of the two local records is filled.
void Zezoz2Dlg::onSequenceEntry(const UniqueID* id, bool favorite, intptr_t lParam) {
    if (!id) {
        return;
    }
    Site site;
    Favorite entry;
    const bool found = favorite ? findFavorite(*id, entry) : findSite(*id, site);
    if (!found) {
        debugPrintln("%s%s", favorite ? "NO CONNECTING FAVORITE(SEQ): " : "NO CONNECTING SITE(SEQ): ",
                     idText(*id).c_str());
        // The record may have been deleted since the sequence was set up; skipping it keeps the
        // sequence moving.
        skipSequenceEntry();
        return;
    }
    if (lParam != 0 || _mode != kLiveMode) {
        return;
    }
    // Armed first: an entry that fails at once steps on, and its successor arms its own dwell.
    startSequenceDwell();
    if (favorite) {
        connectFavoriteLive(entry);
    } else {
        connectSiteLive(site, 0);
    }
}

// Turns a recorder's name or MAC into an address that can be connected to, changing the caller's
// site in place. False means the connection must be given up. Editions other than the two below
// keep the address as it is and get true.
bool Zezoz2Dlg::resolveSiteAddress(Site& site, bool favoriteTile) {
    const int32_t code = OemIdentifier::getInstance()->getCode();
    std::string address = site.getAddress();
    // A dot marks a host name or numeric address that needs no lookup.
    if (address.find('.') != std::string::npos) {
        return true;
    }
    if (code == kOemBIRCH) {
        char result[64] = "";
        try {
            JuniperClient client(*_providers);
            client.query(address.c_str(), result);
        } catch (const DdnsException& exception) {
            const std::wstring text = wide(site.getName()) + L": DDNS " +
                                      wide(exception.getMessage() ? exception.getMessage() : "");
            // For a favorite's tile the delay depends on the length of the text: 49 characters
            // give 1500 and 50 give 2000. A single site leaves the choice to messageDelay.
            const uint32_t delay = favoriteTile ? (text.size() < 50 ? 1500 : 2000) : MainWindowUtilities::messageDelay(text);
            _control.ShowMessage(text, delay);
            return false;
        }
        // The length is bounded by the buffer, so a result that fills all 64 bytes without a
        // terminator is not read past its end.
        site.setAddress(std::string(result, strnlen(result, sizeof result)));
    } else if (code == kOemDIVEZ11_Oakt) {
        // A MAC written with colons shrinks from 17 characters to 12, then loses its first two,
        // and the remaining ten get the directory suffix. One stored with ten digits gets the
        // suffix directly, and any other length is passed on without it.
        std::erase(address, ':');
        // An address that is empty, or made of colons alone, ends the connection here without a
        // message.
        if (address.empty()) {
            return false;
        }
        if (address.size() == 12) {
            address.erase(0, 2);
        }
        if (address.size() == 10) {
            address += kDirectoryDomainSuffix;
        }
        site.setAddress(address);
    }
    return true;
}

// Asks for the account and writes it into the caller's site, so callers pass a copy of their own.
// False means that the dialog was cancelled.
bool Zezoz2Dlg::promptSiteAccount(Site& site, int32_t origin, bool addButton) {
    std::vector<std::wstring> names;
    edition().fillUserNames(names);
    LoginDialog prompt(wide(site.getName()), names, addButton, &site, false, wide(site.getUser()), this);
    if (prompt.doModal() != IDOK) {
        return false;
    }
    std::wstring password = prompt.getPassword();
    // The hashing comes before the password is stored, so in these editions the site and the
    // found-recorder tree receive the hashed form.
    if (edition().usesEncryptedFolder()) {
        hashSitePassword(password);
    }
    site.setUser(platform::sys::wideToAnsi(prompt.getUserName()).c_str());
    site.setPassword(platform::sys::wideToAnsi(password).c_str());
    if (origin == 1 || origin == 5) {
        // The found recorder keeps the account until its live connection ends.
        site.setCredentials(site.getUser().c_str(), true, site.getPassword().c_str());
        // With the tree's record updated, later lookups through currentRecordOf and remoteSetup
        // find the account too.
        if (_autoSiteTree) {
            _autoSiteTree->updateSite(site);
        }
    }
    return true;
}

void Zezoz2Dlg::applyRecordLayout(int32_t value) {
    if (const int32_t layout = layoutIndexOf(value); layout >= 0) {
        // The camera goes back to 0 before the layout changes, so the new layout starts from the
        // first camera. A stored value of 0 leaves both camera and layout alone.
        _control.setProperty(kCamera, Variant::i2(0));
        setScreenLayout(layout);
    }
}

// Takes the site by value because the prompt and the address lookup both change it. The layout is
// applied before the lookup, so it stays changed even when the lookup fails.
void Zezoz2Dlg::connectSiteLive(Site site, int32_t origin) {
    // A running sequence never asks for an account.
    if (!isSequenceRunning() && !site.getAutoLogin() && !promptSiteAccount(site, origin, origin == 1)) {
        return;
    }
    applyRecordLayout(site.getLayout());
    if (!resolveSiteAddress(site)) {
        return;
    }
    const int16_t encType = MainWindowUtilities::encType();
    const std::wstring name = wide(site.getName()), address = wide(site.getAddress());
    const std::wstring user = wide(site.getUser()), password = wide(site.getPassword());
    const std::wstring id = wide(idText(site.getId()));
    // The control's camera list is initialised first, then filled tile by tile, and kConnectLive
    // starts the connection once all sixteen are set.
    _control.invoke(kInitLiveCamera);
    // Tile n shows camera n of the site, which is why the tile number is passed twice. The
    // arguments follow the order of the connection properties set in dropSiteCamera.
    for (int16_t tile = 0; tile < 16; ++tile) {
        _control.invoke(kSetLiveCamera,
                        {Variant::i2(tile), Variant::text(name), Variant::text(address),
                         Variant::i2(static_cast<int16_t>(site.getLivePort())), Variant::text(user),
                         Variant::text(password), Variant::i2(encType), Variant::i2(tile), Variant::text(id),
                         Variant::ui4(static_cast<uint32_t>(origin))});
    }
    // Set before the call, so that a state change made by an event during the call is not
    // overwritten afterwards.
    setConnectionState(kConnecting);
    _control.invoke(kConnectLive);
}

// Prefers the stored site, then the found recorder, and falls back to the record passed in, so the
// caller gets a usable copy in every case.
Site Zezoz2Dlg::currentRecordOf(const Site& site) const {
    {
        // The block releases the container's lock before the found-recorder tree is searched.
        SiteContainer& sites = *SiteContainer::getInstance();
        MutexLock lock(sites.mutex());
        if (const Site* cached = sites.find(site.getId())) {
            return *cached;
        }
    }
    const Site* found = _autoSiteTree ? _autoSiteTree->findSite(site.getId()) : nullptr;
    return found ? *found : site;
}

// Adds one camera of a site to one tile and leaves the other tiles alone. Address and account come
// from the dropped copy, while the camera's title and state come from the current record.
void Zezoz2Dlg::dropSiteCamera(const Site& dropped, int32_t tile, int32_t camera, int32_t origin) {
    // The camera number indexes the site's camera data below; onDropCamera has ruled out negative
    // numbers but not ones that are too large.
    if (camera < 0 || camera >= Site::kCameras) {
        return;
    }
    Site site = dropped;
    // The dragged copy may predate the recorder's camera information; the camera's state is the program's own.
    const Site current = currentRecordOf(site);
    // A site already showing a camera joins with the account it logged in with.
    if (current.getConnectedCameras().isEmpty() && !site.getAutoLogin() && !promptSiteAccount(site, origin, false)) {
        return;
    }
    if (!resolveSiteAddress(site)) {
        return;
    }
    ComPtr<IDispatch> connection = createInfoObject(kConnectionInfoProgId);
    ComPtr<IDispatch> cameraInfo = createInfoObject(kCameraInfoProgId);
    // Both objects are needed for the call. Returning here leaves the connection state untouched,
    // since it is set further down.
    if (!connection || !cameraInfo) {
        debugPrintln("Zezoz2Dlg: the dropped camera's info objects cannot be made");
        return;
    }
    const int16_t encType = MainWindowUtilities::encType();
    putByName(connection.get(), u"ScreenCamera", Variant::i2(static_cast<int16_t>(tile)));
    putByName(connection.get(), u"SiteName", Variant::text(wide(site.getName())));
    putByName(connection.get(), u"NetworkAddress", Variant::text(wide(site.getAddress())));
    // The property is a signed 16-bit value, so the port keeps its bits but not its sign: port
    // 40000 is passed as -25536.
    putByName(connection.get(), u"NetworkPort", Variant::i2(static_cast<int16_t>(site.getLivePort())));
    putByName(connection.get(), u"User", Variant::text(wide(site.getUser())));
    putByName(connection.get(), u"Password", Variant::text(wide(site.getPassword())));
    putByName(connection.get(), u"EncType", Variant::i2(encType));
    putByName(connection.get(), u"SiteCamera", Variant::i2(static_cast<int16_t>(camera)));
    putByName(connection.get(), u"SiteID", Variant::text(wide(idText(site.getId()))));
    putByName(connection.get(), u"SiteData", Variant::ui4(static_cast<uint32_t>(origin)));
    putByName(cameraInfo.get(), u"Title", Variant::text(wide(current.getCameraTitle(camera))));
    putByName(cameraInfo.get(), u"Status", Variant::i4(current.getCameraStatus(camera)));
    putByName(cameraInfo.get(), u"CovertLevel", Variant::i4(current.getCovertLevel(camera)));
    putByName(cameraInfo.get(), u"PtzAvailable", Variant::boolean(current.isPtzAvailable(camera)));
    putByName(cameraInfo.get(), u"VoiceAvailable", Variant::boolean(current.isVoiceAvailable(camera)));
    setConnectionState(kConnecting);
    _control.invoke(kLiveCameraDragDropped,
                    {Variant::dispatch(connection.get()), Variant::dispatch(cameraInfo.get())});
}

// Opens remote setup beside any running connection. It uses the site's setup port and does not
// touch the live connection state.
void Zezoz2Dlg::connectSiteSetup(const Site& requested, int32_t origin) {
    Site site = requested;
    // A found recorder's account typed here is not kept.
    if (!site.getAutoLogin() && !promptSiteAccount(site, 0, origin == 1)) {
        return;
    }
    if (!resolveSiteAddress(site)) {
        return;
    }
    // The setup-disconnection handler enables remote setup again.
    if (PopupMenuItem* item = _setupMenu ? _setupMenu->findItem(1, false) : nullptr) {
        item->flags |= PopupMenuItem::kDisabled;
    }
    // Reached only once account and address are settled, so a cancelled login or a failed lookup
    // leaves the menu item enabled.
    _remoteSetupRunning = true;
    if (CWnd* viewer = CWnd::fromHandle(_control.window())) {
        viewer->invalidate(false);
    }
    _control.invoke(kShowLoading, {Variant::text(languageText("IDS_LOADING"))});
    const int16_t encType = MainWindowUtilities::encType();
    _control.invoke(kConnectSetup,
                    {Variant::text(wide(site.getName())), Variant::text(wide(site.getAddress())),
                     Variant::i2(static_cast<int16_t>(site.getSetupPort())), Variant::text(wide(site.getUser())),
                     Variant::text(wide(site.getPassword())), Variant::i2(encType),
                     Variant::text(wide(idText(site.getId())))});
}
