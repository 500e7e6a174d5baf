// The live road's automation methods: the live site table filled by the host, sessions opened, moved and
// closed, and what the host reads back of the live tiles.
#include <algorithm>
#include <cctype>
#include <mutex>

#include "basekit/socket/SocketAddressException.h"
#include "basekit/thread/Thread.h"
#include "platform/com/SafeArray.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/Window.h"
#include "protocol/facade/FacadeExceptions.h"
#include "protocol/live/LiveClient.h"
#include "protocol/live/LiveMessages.h"
#include "zirovezo/ControlWindow.h"
#include "zirovezo/HostConnection.h"
#include "zirovezo/LiveInfoObjects.h"
#include "zirovezo/PictureStream.h"
#include "zirovezo/screen/Screen.h"

using platform::com::DispatchArguments;
using platform::com::Variant;

namespace {

// Values without an explicit number follow the one before, so kDisconnectLive is 0x124 and
// kGetAbleToPtzControl is 0x130. A host may hold these numbers, so a new name belongs after the
// last of a run, not in the middle, where it would shift the ids behind it.
enum LiveMethod : DISPID {
    kInitLiveCamera = 0x120, kSetLiveCamera, kConnectLive, kLiveCameraDragDropped, kDisconnectLive,
    kDisconnectLiveAll, kPtzAvailable, kVoiceAvailable,
    kGetLiveSiteInfo = 0x12C, kGetLivePtzPresetLabels, kGetLiveDvrStatus, kGetScreenshotEx, kGetAbleToPtzControl,
};

// These go to the host as the reason of the disconnected event. A first connection that fails with
// 4 is reported at once by connectLive or liveCameraDragDropped; neither puts the site in line for
// a reconnection.
constexpr int32_t kNetworkUnreachable = 4;
constexpr int32_t kChannelFull = 29;
constexpr int32_t kUserRequest = 14;

Variant boolean(bool on) { return Variant::boolean(on); }

// A property of an automation object, read through its dispatch interface.
Variant propertyOf(IDispatch* object, DISPID id) {
    Variant value;
    DISPPARAMS none{};
    if (object) object->Invoke(id, platform::com::IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    return value;
}

// A Variant that holds no BSTR counts as empty text, so a property of another type never has its
// union read as a string pointer.
std::wstring textOf(const Variant& value) {
    return value.vt == VT_BSTR ? platform::com::bstrText(value.bstrVal) : std::wstring();
}

} // namespace

// The return value tells whether the id belongs to the live methods, not whether the method
// succeeded. A method's own answer goes into result.boolVal, and only that member is written here.
bool ZirovezoCtrl::callLiveMethod(DISPID id, const DispatchArguments& args, Variant& result) {
    switch (id) {
    // This empties the table without asking the client to close anything. A reconnection that
    // comes due for a site cleared here is turned away in reconnectLiveSite.
    case kInitLiveCamera: _liveSites.clear(); return true;
    case kSetLiveCamera: setLiveCamera(args); return true;
    case kConnectLive: connectLive(); return true;
    case kLiveCameraDragDropped: liveCameraDragDropped(args[0].pdispVal, args[1].pdispVal); return true;
    case kDisconnectLive: result.boolVal = boolean(disconnectLive(args.i2(0), args.boolean(1), args.ui4(2))).boolVal; return true;
    case kDisconnectLiveAll: result.boolVal = boolean(disconnectLiveAll(args.boolean(0), args.ui4(1))).boolVal; return true;
    case kPtzAvailable:
    case kVoiceAvailable: {
        const int16_t camera = args.i2(0);
        bool on = false;
        // The host's tile number is checked before it reaches getLayer. A number outside the
        // screen, a missing screen and a missing layer all answer false.
        if (_screen && camera >= 0 && camera < _screen->getCameraCount()) {
            const CameraLayer* layer = _screen->getLayer(camera);
            on = layer && (id == kPtzAvailable ? layer->getPtzMark() : layer->getVoiceMark()) != 0;
        }
        result.boolVal = boolean(on).boolVal;
        return true;
    }
    case kGetAbleToPtzControl: {
        const int32_t handle = _liveSites.slotHandle(args.i2(0));
        // The conditions run from left to right, so the client is asked about the right only for a
        // tile that has a handle (-1 means none) and whose session is connected.
        result.boolVal = boolean(_liveClient && handle != -1 && _liveClient->isConnected(handle) &&
                                 _liveClient->isAbleToPtzControl(handle)).boolVal;
        return true;
    }
    case kGetLiveSiteInfo: getSiteInfo(_liveSites, args); return true;
    case kGetLivePtzPresetLabels: getLivePtzPresetLabels(args); return true;
    case kGetLiveDvrStatus: getLiveDvrStatus(args); return true;
    case kGetScreenshotEx: result.boolVal = boolean(getScreenshotEx(args)).boolVal; return true;
    default: return false;
    }
}

// Only the table is filled here; no session opens until connectLive walks it. The host therefore
// clears the table, sets each camera, and then connects. If hostConnection gives nothing, the tile
// keeps what it had.
void ZirovezoCtrl::setLiveCamera(const DispatchArguments& args) {
    const auto connection = hostConnection(args.text(2), args.i2(3), args.text(4), args.text(5), args.i2(6));
    if (!connection) return;
    _liveSites.assignCamera(args.i2(0), args.i2(7), platform::sys::wideToAnsi(args.text(1)),
                            platform::sys::wideToAnsi(args.text(8)), *connection, args.ui4(9));
}

// Opens and attaches one session for connectLive, a dropped camera or a reconnection. Failure
// comes out as an exception: InvalidSessionHandleException when either step gives -1, and
// SocketAddressException passes through uncaught, so callers handle both. The line and function
// arguments serve only the exception.
int32_t ZirovezoCtrl::openLiveSession(const ConnectionInfo& connection, int32_t line, const char* function,
                                      bool again) {
    const int32_t handle = _liveClient->connect(connection, nullptr);
    if (handle == -1 || _liveClient->attachSession(handle) == -1) throw InvalidSessionHandleException(line, function);
    // Recorded only once the session is attached, so a failed attempt leaves no entry for a handle
    // that never came to life.
    _reconnection.opened(handle, platform::sys::getTickCount(), again);
    return handle;
}

// Bit t of the mask stands for tile t. With mask 0x21 and a screen of four cameras, tile 0 is
// changed and tile 5 is passed over. The screen's lock is taken in here, around the whole run of
// changes.
void ZirovezoCtrl::setTilesState(uint64_t tiles, int32_t state) {
    if (!_screen) return;
    std::lock_guard<Mutex> guard(_screen->mutex());
    forEachTile(tiles, [&](int32_t t) {
        if (t < _screen->getCameraCount()) _screen->setConnectionState(state, t);
    });
}

// Out-of-range tiles and missing frame states are ignored, so callers may pass a tile number
// without checking it first.
void ZirovezoCtrl::resetFrameState(int32_t tile) {
    if (_frameStates && tile >= 0 && tile < static_cast<int32_t>(_frameStates->size())) {
        (*_frameStates)[static_cast<size_t>(tile)].reset();
    }
}

void ZirovezoCtrl::connectLive() {
    if (!_liveClient) return;
    // Comes before the first session is opened, so no picture of the new sessions is decoded by
    // the former adapters.
    if (_liveDecoder) _liveDecoder->recreateAdapters();
    for (int32_t i = 0; i < _liveSites.entryCount(); ++i) {
        // The tiles are looked up by table index because the site may have no session handle yet.
        // The mask is kept for the failure branch below.
        const uint64_t tiles = _liveSites.slotsOfSite(i);
        setTilesState(tiles, CameraLayer::Connecting);
        int32_t reason = 0;
        try {
            // On success the tiles stay at Connecting; onLiveConnected moves them to Receiving
            // when the login message arrives. An exception leaves the handle unset for this site,
            // and the loop goes on with the next one.
            _liveSites.setSiteHandle(i, openLiveSession(_liveSites.connectionInfo(i), 3682, "ZirovezoCtrl::ConnectLive"));
        } catch (const SocketAddressException&) {
            reason = kNetworkUnreachable;
        } catch (const InvalidSessionHandleException&) {
            reason = kChannelFull;
        }
        if (reason != 0) {
            setTilesState(tiles, CameraLayer::NotConnected);
            // The site's texts are read by index here, since liveSiteTriple needs a handle and a
            // failed site got none.
            fireLiveDisconnected({Variant::text(platform::sys::ansiToWide(_liveSites.siteName(i))),
                                  Variant::text(platform::sys::ansiToWide(_liveSites.connectionInfo(i).address())),
                                  Variant::text(platform::sys::ansiToWide(_liveSites.siteIdText(i)))},
                                 _liveSites.siteData(i), reason);
        }
    }
}

// Takes one tile off its session, which other tiles may share. If tiles 1 and 3 share a session,
// the mask is 0b1010; detaching tile 3 leaves 0b0010, so only its slot is cleared. Detaching tile
// 1 afterwards leaves 0, and the session itself is closed. The caller must have checked that the
// screen exists and the tile has a handle.
void ZirovezoCtrl::detachTile(int32_t tile) {
    const int32_t handle = _liveSites.slotHandle(tile);
    const uint64_t others = _liveSites.slotsOfHandle(handle) & ~(uint64_t{1} << tile);
    if (others == 0) {
        // Waits with timeout 0, which is without limit, so the session is gone before the caller
        // gives the tile to another site.
        disconnectLive(static_cast<int16_t>(tile), true, 0);
    } else {
        _liveSites.clearSlotHandle(tile);
        // The session is already logged in. Posting the login message again makes onLiveConnected
        // send fresh channel masks, which no longer count this tile's camera; it also fires the
        // connected event once more.
        platform::ui::postMessage(_window->getSafeHwnd(), WM_LIVE_LOGGED_IN, static_cast<uintptr_t>(handle), 0);
    }
    std::lock_guard<Mutex> guard(_screen->mutex());
    if (CameraLayer* layer = _screen->getLayer(tile)) layer->draw();
}

// Puts a dropped camera on a tile in one of two ways: it joins a session already open to the same
// site, or it opens a new one. The host's objects are read completely before the table or the
// screen is touched, so a tile out of range or a refused connection changes nothing.
void ZirovezoCtrl::liveCameraDragDropped(IDispatch* connectionInfo, IDispatch* cameraInfo) {
    if (!_screen || !_liveClient) return;
    const int16_t tile = propertyOf(connectionInfo, 1).iVal;
    const std::wstring name = textOf(propertyOf(connectionInfo, 2));
    const std::wstring address = textOf(propertyOf(connectionInfo, 3));
    const int16_t port = propertyOf(connectionInfo, 4).iVal;
    const std::wstring user = textOf(propertyOf(connectionInfo, 5));
    const std::wstring password = textOf(propertyOf(connectionInfo, 6));
    const int16_t encType = propertyOf(connectionInfo, 7).iVal;
    const int16_t siteCamera = propertyOf(connectionInfo, 8).iVal;
    const std::string siteId = platform::sys::wideToAnsi(textOf(propertyOf(connectionInfo, 9)));
    const uint32_t siteData = propertyOf(connectionInfo, 10).ulVal;
    const std::wstring title = textOf(propertyOf(cameraInfo, 1));
    const int32_t status = propertyOf(cameraInfo, 2).lVal;
    const int32_t covert = propertyOf(cameraInfo, 3).lVal;
    const bool ptz = propertyOf(cameraInfo, 4).boolVal != 0;
    const bool voice = propertyOf(cameraInfo, 5).boolVal != 0;
    if (tile < 0 || tile >= SiteTable::kSlotCount) return;

    const auto connection = hostConnection(address, port, user, password, encType);
    if (!connection) return;
    const int32_t previous = _liveSites.slotHandle(tile);
    UniqueID id;
    int32_t open = -1;
    // Ids are compared in the text form siteIdToText gives, so two spellings of one id match. A
    // site id that does not parse skips the search and leads to a session of its own.
    if (parseSiteId(siteId, id)) {
        for (int32_t i = 0; i < _liveSites.entryCount() && open == -1; ++i) {
            if (_liveSites.siteIdText(i) == siteIdToText(id)) open = _liveSites.siteHandle(i);
        }
    }
    const std::string ansiName = platform::sys::wideToAnsi(name);
    if (open != -1) {
        // The tile already shows this camera over this session, so nothing is torn down or
        // redrawn.
        if (previous == open && _liveSites.slotCamera(tile) == siteCamera) return;
        // A tile that moves to another camera of the same session must not be detached: if it were
        // the session's only tile, detachTile would close the very session about to be reused.
        if (previous != -1 && previous != open) {
            detachTile(tile);
        } else {
            std::lock_guard<Mutex> guard(_screen->mutex());
            if (CameraLayer* layer = _screen->getLayer(tile)) layer->draw();
        }
        // The tile is entered under its site before the open handle is set for that site id, so
        // that the login message posted below finds the tile through its handle.
        _liveSites.assignCamera(tile, siteCamera, ansiName, siteId, *connection, siteData);
        _liveSites.setSiteHandleById(siteId, open);
        {
            std::lock_guard<Mutex> guard(_screen->mutex());
            // These numbers are the ones cameraStatusOf and covertLevelOf hand to the host, read
            // the other way round: 1 is active, 2 is video loss, and the rest is inactive.
            _screen->setVideoStatus(status == 1 ? CameraLayer::VideoActive
                                    : status == 2 ? CameraLayer::VideoLoss
                                                  : CameraLayer::VideoInactive, tile);
            _screen->setCovertLevel(covert == 1 || covert == 2 ? covert : 0, tile);
            _screen->setTitle(title, tile);
            _screen->setPtzMark(tile, ptz);
            if (CameraLayer* layer = _screen->getLayer(tile)) layer->setVoiceMark(voice);
        }
        // Sequence numbers of the tile's former camera say nothing about the new one, so the check
        // has to start afresh.
        resetFrameState(tile);
        // No real login follows on a session that is already open. The posted message does its
        // work instead: the tile turns to Receiving and the masks ask for the new camera's
        // pictures.
        platform::ui::postMessage(_window->getSafeHwnd(), WM_LIVE_LOGGED_IN, static_cast<uintptr_t>(open), 0);
        return;
    }
    // Must come before assignCamera, because detachTile finds the old session and the tiles
    // sharing it through the slot that is about to be overwritten.
    if (previous != -1) detachTile(tile);
    _liveSites.assignCamera(tile, siteCamera, ansiName, siteId, *connection, siteData);
    setTilesState(uint64_t{1} << tile, CameraLayer::Connecting);
    int32_t reason = 0;
    try {
        const int32_t handle = openLiveSession(*connection, 3840, "ZirovezoCtrl::LiveCameraDragDropped");
        // A site without a valid id cannot be found by id, so its entry is looked up by name, id
        // text and connection, and the handle is stored there.
        if (parseSiteId(siteId, id)) {
            _liveSites.setSiteHandleById(siteId, handle);
        } else {
            _liveSites.setSiteHandle(_liveSites.findOrAddSite(ansiName, siteId, *connection, siteData), handle);
        }
    } catch (const SocketAddressException&) {
        reason = kNetworkUnreachable;
    } catch (const InvalidSessionHandleException&) {
        reason = kChannelFull;
    }
    if (reason != 0) {
        // Only the dropped tile was set to Connecting, so only that one is set back. The slot
        // keeps its camera and site.
        setTilesState(uint64_t{1} << tile, CameraLayer::NotConnected);
        fireLiveDisconnected({Variant::text(name), Variant::text(address),
                              Variant::text(platform::sys::ansiToWide(siteId))}, siteData, reason);
    }
}

// Waits on the calling thread while messages are still handled, which lets the close messages
// arrive meanwhile. A timeout of 0 waits without limit. The condition is tested before the clock,
// so one that already holds gives true whatever the timeout is.
bool ZirovezoCtrl::waitUntil(const std::function<bool()>& done, uint32_t timeout) {
    const uint32_t start = platform::sys::getTickCount();
    while (!done()) {
        if (timeout != 0 && platform::sys::ticksSince(start, platform::sys::getTickCount()) >= timeout) return false;
        platform::ui::pumpMessages();
        Thread::sleep(1);
    }
    return true;
}

// Gives false when the handle is not waiting for a reconnection, and the caller then closes it as
// a live session.
bool ZirovezoCtrl::dropPendingReconnect(int32_t handle) {
    if (!_reconnection.drop(handle)) {
        return false;
    }
    // Its session closed already: the host's close ends the waiting reconnection as a close would.
    setTilesState(_liveSites.slotsOfHandle(handle), CameraLayer::NotConnected);
    // The site's texts and data are found by the handle, so the event has to be fired before
    // clearHandle.
    fireLiveDisconnected(liveSiteTriple(handle), _liveSites.siteDataByHandle(handle), kUserRequest);
    _liveSites.clearHandle(handle);
    return true;
}

// Closes the session behind a tile, and with it the picture of any other tile on that session. A
// tile without a session, or with a reconnection just dropped, counts as closed and gives true.
// False means no client or a wait that ran out.
bool ZirovezoCtrl::disconnectLive(int32_t camera, bool waitable, uint32_t timeout) {
    if (!_liveClient) return false;
    const int32_t handle = _liveSites.slotHandle(camera);
    if (handle == -1 || dropPendingReconnect(handle)) return true;
    // Marked before the client is asked, so that onLiveDisconnected finds the close requested and
    // reports the user's request as the reason.
    _reconnection.closing(handle);
    _liveClient->disconnect(handle);
    if (!waitable) return true;
    // The client is tested again on each round because messages handled during the wait run other
    // code of the control.
    return waitUntil([&] { return !_liveClient || !_liveClient->hasSession(handle); }, timeout);
}

bool ZirovezoCtrl::disconnectLiveAll(bool waitable, uint32_t timeout) {
    if (!_liveClient) return false;
    // A site waiting for its next attempt has no open session, so disconnectAll would not reach
    // it. It is ended here, with its own event to the host.
    for (int32_t handle : _reconnection.waiting()) {
        dropPendingReconnect(handle);
    }
    _reconnection.closingAll();
    _liveClient->disconnectAll();
    if (!waitable) return true;
    return waitUntil([&] { return !_liveClient || !_liveClient->anySession(); }, timeout);
}

void ZirovezoCtrl::getSiteInfo(SiteTable& sites, const DispatchArguments& args) {
    const int16_t camera = args.i2(0);
    const ConnectionInfo connection = sites.slotConnectionInfo(camera);
    // Each output is optional: a null pointer from the host skips that value.
    if (args[1].pbstrVal) args.outText(1, platform::sys::ansiToWide(sites.slotSiteName(camera)));
    if (args[2].pbstrVal) args.outText(2, platform::sys::ansiToWide(connection.address()));
    // The port travels as a signed 16-bit value. Port 40000 reaches the host as -25536, which
    // holds the same bits.
    if (args[3].piVal) args.outI2(3, static_cast<int16_t>(connection.port()));
    if (args[4].piVal) args.outI2(4, static_cast<int16_t>(sites.slotCamera(camera)));
    if (args[5].pbstrVal) {
        // The title is the one on the screen, not one from the table. A tile the screen does not
        // have gives an empty text.
        std::wstring title;
        if (_screen && camera >= 0 && camera < _screen->getCameraCount()) title = _screen->getTitle(camera);
        args.outText(5, title);
    }
    if (args[6].pbstrVal) args.outText(6, platform::sys::ansiToWide(sites.slotSiteIdText(camera)));
}

void ZirovezoCtrl::getLivePtzPresetLabels(const DispatchArguments& args) {
    // The host may pass the array directly or inside a Variant by reference; both are reduced to
    // the same pointer. Anything that is not an array is left alone.
    const VARIANT* labels = args[1].vt == (VT_BYREF | VT_VARIANT) ? args[1].pvarVal : &args[1];
    if (!labels || !(labels->vt & VT_ARRAY) || !labels->parray) return;
    SAFEARRAY* array = labels->parray;
    for (uint32_t i = 0; i < array->count; ++i) {
        std::wstring label = platform::sys::utf8ToWide(_liveSites.slotPresetLabel(args.i2(0), static_cast<int32_t>(i)));
        if (label.size() > 16) label.resize(16);
        // The index follows the host's own lower bound: for an array starting at 1, preset 0 goes
        // to element 1.
        const int32_t index = array->lowerBound + static_cast<int32_t>(i);
        BSTR text = platform::com::allocBstr(label);
        SafeArrayPutElement(array, &index, text);
        // SafeArrayPutElement stores its own copy of a BSTR, so this one has to be freed on each
        // round.
        SysFreeString(text);
    }
}

bool ZirovezoCtrl::getScreenshotEx(const DispatchArguments& args) {
    if (!_screen || !_window) return false;
    const platform::gfx::CRect client = _window->getClientRect();
    std::string error;
    IStream* stream = nullptr;
    {
        // The lock keeps other threads from drawing into the context while the image is made from
        // it.
        std::lock_guard<Mutex> guard(_screen->mutex());
        stream = makeImageStream(error, _screenshotExArea, _screen->getDrawingContext(), client.width(),
                                 client.height(), false);
    }
    if (!stream) {
        if (args[1].pbstrVal) args.outText(1, platform::sys::utf8ToWide(error));
        return false;
    }
    if (args[0].ppdispVal) args.outDispatch(0, reinterpret_cast<IDispatch*>(static_cast<IUnknown*>(stream)));
    stream->Release();
    return true;
}

// Both tables are swapped together, so a tile's live and playback sites stay on the same tile. The
// frame states are reset because each tile now gets another camera's sequence.
void ZirovezoCtrl::exchangeSiteSlots(int32_t a, int32_t b) {
    resetFrameState(a);
    resetFrameState(b);
    _liveSites.swapSlots(a, b);
    _playbackSites.swapSlots(a, b);
}

// Each open session gets a mask, not just the selected one: a mask of 0 withdraws sound asked for
// earlier, before the selection moved. If the selected tile shows camera 5, its session gets 0x20
// and the others get 0.
void ZirovezoCtrl::sendAudioChannelMasks() {
    if (!_liveClient) return;
    const int32_t selectedHandle = _liveSites.slotHandle(_camera);
    const int32_t selectedCamera = _liveSites.slotCamera(_camera);
    for (int32_t i = 0; i < _liveSites.entryCount(); ++i) {
        const int32_t handle = _liveSites.siteHandle(i);
        if (handle == -1) continue;
        uint32_t mask = 0;
        // The range test keeps the shift within 32 bits and covers an empty tile.
        if (handle == selectedHandle && selectedCamera >= 0 && selectedCamera < 32) mask = 1u << selectedCamera;
        _liveClient->sendAudioChannelMask(handle, BitMask32(mask));
    }
}

void ZirovezoCtrl::sendVideoChannelMasks() {
    if (!_liveClient || !_screen) return;
    for (int32_t i = 0; i < _liveSites.entryCount(); ++i) {
        const int32_t handle = _liveSites.siteHandle(i);
        if (handle == -1) continue;
        uint32_t mask = 0;
        // Collects the cameras of this session's visible tiles. Tiles with cameras 0 and 3 give
        // 0b1001; two tiles with the same camera set one bit, and a hidden tile adds none, so its
        // pictures are not asked for.
        forEachTile(_liveSites.slotsOfHandle(handle), [&](int32_t t) {
            const int32_t camera = _liveSites.slotCamera(t);
            const CameraLayer* layer = _screen->getLayer(t);
            if (camera >= 0 && camera < 32 && layer && layer->isVisible()) mask |= 1u << camera;
        });
        _liveClient->sendVideoChannelMask(handle, BitMask32(mask));
    }
}

void ZirovezoCtrl::sendChannelMasks() {
    sendVideoChannelMasks();
    sendPlaybackChannels();
}

// The number passed in is the handle of the closed session. The table still keeps the site under
// it, which is how the tiles, the connection and the site id are found.
void ZirovezoCtrl::reconnectLiveSite(uintptr_t session) {
    const auto handle = static_cast<int32_t>(session);
    // A site closed since its attempt came due, or gone from the table (InitLiveCamera), is not reconnected.
    if (!_reconnection.attempt(handle) || !_liveClient || !_screen ||
        _liveSites.siteIdTextByHandle(handle).empty()) {
        return;
    }
    const uint64_t tiles = _liveSites.slotsOfHandle(handle);
    setTilesState(tiles, CameraLayer::Connecting);
    try {
        const int32_t fresh =
            openLiveSession(_liveSites.connectionInfoByHandle(handle), 0, "ZirovezoCtrl::OnReconnect", true);
        // The old handle is used once more to read the site id, before the new handle takes its
        // place. The tiles stay at Connecting until the login message for the new handle.
        _liveSites.setSiteHandleById(_liveSites.siteIdTextByHandle(handle), fresh);
    } catch (const SocketAddressException&) {
        // The name may resolve again once the network is back.
        reconnectAt(handle, platform::sys::getTickCount() + LiveReconnection::kPause);
    } catch (const InvalidSessionHandleException&) {
        // No session to be had: the site is given up.
        setTilesState(tiles, CameraLayer::NotConnected);
        // Fired before clearHandle, while the site can still be found by its handle.
        fireLiveDisconnected(liveSiteTriple(handle), _liveSites.siteDataByHandle(handle), kChannelFull);
        _liveSites.clearHandle(handle);
    }
    _screen->repaintAll();
}

void ZirovezoCtrl::getLiveDvrStatus(const DispatchArguments& args) {
    // The values are those gathered in the site table by onLiveCameraInfo, onLiveEventInfo and
    // onLiveAlarm. A null object from the host is ignored.
    if (IDispatch* status = args[1].pdispVal) copyDvrStatus(status, _liveSites.slotStatus(args.i2(0)));
}
