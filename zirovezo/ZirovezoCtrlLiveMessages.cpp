// The live client's messages on the control's window: login and close of sessions, the recorders'
// camera, event, preset and alarm records, text-in and data frames, and the events they fire.
#include <algorithm>
#include <mutex>

#include "basekit/thread/Thread.h"
#include "codec/DataFrame.h"
#include "codec/TextInFrame.h"
#include "codec/audio/AudioPlayer.h"
#include "platform/com/SafeArray.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/TickClock.h"
#include "platform/ui/Window.h"
#include "protocol/AlarmCommand.h"
#include "protocol/CameraInfo.h"
#include "protocol/EventInfo.h"
#include "protocol/FinOption.h"
#include "protocol/PtzCommand.h"
#include "protocol/RemoteSystemInfo.h"
#include "protocol/live/LiveClient.h"
#include "protocol/live/LiveMessages.h"
#include "zirovezo/CodeTables.h"
#include "zirovezo/ControlWindow.h"
#include "zirovezo/LiveInfoObjects.h"
#include "zirovezo/screen/Screen.h"

using platform::com::Variant;
using platform::ui::LPARAM;
using platform::ui::takeCell;
using platform::ui::WPARAM;

namespace {

// Values without a number count on from the one before: kLiveCameraVoiceAvailableReceived is 0x18
// and kLiveSyncOptionsReceived is 0x1D. The host receives events by these numbers, so the order
// must stay.
enum LiveEvent : DISPID {
    kLiveConnected = 0x10, kLiveDisconnected, kLiveSystemInfoReceived, kLiveCameraInfoReceived,
    kLiveCameraTitleReceived, kLiveCameraStatusReceived, kLiveCameraCovertReceived,
    kLiveCameraPtzAvailableReceived, kLiveCameraVoiceAvailableReceived,
    kLiveTextInReceived = 0x1B, kLiveDataReceived, kLiveSyncOptionsReceived,
};

constexpr uint32_t kReconnect = 0x4CA;
// May equal kReconnect because one is a timer id and the other a window message, and the two are
// never compared with each other.
constexpr uint32_t kReconnectTimer = 0x4CA;
constexpr uint32_t kAllResetFlags = 0xFF;
constexpr int32_t kUserRequest = 14;
constexpr int32_t kTitleLength = 32;
// Counted in bytes of the UTF-8 text before it is converted, unlike kTitleLength, which counts
// wide characters.
constexpr size_t kTextInLength = 63;
constexpr size_t kDataTextLength = 84;

// The layer's video status, covert level and the automation values of a recorder's codes.
int32_t videoStatusOf(int32_t code) {
    // A code that is neither active nor video loss shows as inactive.
    return code == CAMERA_ACTIVE ? CameraLayer::VideoActive : code == CAMERA_VIDEO_LOSS ? CameraLayer::VideoLoss
                                                                                       : CameraLayer::VideoInactive;
}
int32_t covertLevelOf(int32_t code) { return code == COVERT_LOW ? 1 : code == COVERT_HIGH ? 2 : 0; }
// The host's numbering: 1 active, 2 video loss, 0 otherwise. liveCameraDragDropped turns 1 and 2
// back into the layer's states, so both places must change together.
int32_t cameraStatusOf(int32_t code) { return code == CAMERA_ACTIVE ? 1 : code == CAMERA_VIDEO_LOSS ? 2 : 0; }

std::wstring titleOf(const char* utf8) {
    std::wstring title = platform::sys::utf8ToWide(utf8);
    // Cut after the conversion, so the limit counts characters as shown and cannot split a UTF-8
    // sequence.
    if (title.size() > kTitleLength) title.resize(kTitleLength);
    return title;
}

// Reasons the network caused, for which a lost site is asked again: the peer closed or reset the link, the
// network or the host is down or out of reach, the host is not found or refuses, the link timed out, broke
// its framing or went silent. Refusals of the recorder (login, rights, protocol, no free channel), its own
// close and the user's are final.
bool reconnects(int32_t reason) {
    // Reason 4 or 12 gives true; 11, 14 and 29 give false.
    return (reason >= 2 && reason <= 10) || reason == 12 || reason == 13;
}

} // namespace

// Runs on the window's thread. For records, lParam carries an object posted along with the
// message, and the branch that handles it must take it with takeCell, which makes it the owner.
// The return value tells whether the message was one of the live client's.
bool ZirovezoCtrl::onLiveMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    const auto handle = static_cast<int32_t>(wParam);
    switch (message) {
    case WM_LIVE_LOGGED_IN: onLiveConnected(handle); return true;
    case WM_LIVE_CLOSED: onLiveDisconnected(handle, static_cast<int32_t>(lParam)); return true;
    // The record is taken only to be destroyed; its content is not used.
    case WM_LIVE_FIN: takeCell<FinOption>(lParam); return true;
    case WM_LIVE_SYSTEM_INFO: onLiveSystemInfo(handle, lParam); return true;
    case WM_LIVE_CAMERA_INFO: onLiveCameraInfo(handle, lParam); return true;
    case WM_LIVE_EVENT_INFO: onLiveEventInfo(handle, lParam); return true;
    case WM_LIVE_PTZ_PRESET_LIST: onLivePtzPresetList(handle, lParam); return true;
    case WM_LIVE_ALARM: onLiveAlarm(handle, lParam); return true;
    case WM_LIVE_VOICE_READY: onLiveVoiceReady(handle, lParam); return true;
    case WM_LIVE_VOICE_STOPPED: onLiveVoiceStopped(lParam); return true;
    case WM_LIVE_TEXT_IN: onLiveTextIn(handle, lParam); return true;
    case WM_LIVE_DATA: onLiveData(handle, lParam); return true;
    case WM_LIVE_FEATURES: {
        const std::unique_ptr<BitMask32> mask = takeCell<BitMask32>(lParam);
        fire(kLiveSyncOptionsReceived, {Variant::ui4(mask ? mask->getFlags() : 0)});
        return true;
    }
    default: return false;
    }
}

// Name, address and id text open most of the events here. They are looked up by handle, so this
// has to run before clearHandle removes the handle from the table.
std::vector<Variant> ZirovezoCtrl::liveSiteTriple(int32_t handle) {
    return {Variant::text(platform::sys::ansiToWide(_liveSites.siteNameByHandle(handle))),
            Variant::text(platform::sys::ansiToWide(_liveSites.connectionInfoByHandle(handle).address())),
            Variant::text(platform::sys::ansiToWide(_liveSites.siteIdTextByHandle(handle)))};
}

// Takes the triple ready made, because a site that never got a session has no handle to look it up
// by. The last argument is always 0.
void ZirovezoCtrl::fireLiveDisconnected(std::vector<Variant> triple, uint32_t siteData, int32_t reason) {
    triple.push_back(Variant::ui4(siteData));
    triple.push_back(Variant::i4(reason));
    triple.push_back(Variant::i4(0));
    fire(kLiveDisconnected, triple);
}

// Runs after a real login and also when detachTile or liveCameraDragDropped posts the same message
// for a session already open. It must therefore stay harmless when repeated; the host gets the
// connected event each time.
void ZirovezoCtrl::onLiveConnected(int32_t handle) {
    _reconnection.loggedIn(handle);
    const uint64_t tiles = _liveSites.slotsOfHandle(handle);
    if (_screen) {
        {
            std::lock_guard<Mutex> guard(_screen->mutex());
            forEachTile(tiles, [&](int32_t t) {
                if (t < _screen->getCameraCount()) _screen->setConnectionState(CameraLayer::Receiving, t);
            });
        }
        // Runs after the screen's lock is released. drawLiveFrame works on a tile's frame state
        // before it takes the screen's lock, so the two are not nested the other way round here.
        forEachTile(tiles, [&](int32_t t) {
            if (t < _screen->getCameraCount()) resetFrameState(t);
        });
        _screen->repaint();
    }
    sendAudioChannelMasks();
    // The masks go out after the tiles are in place, since they are built from the table's slots
    // and the visible layers. They are sent to each open session, not just this one.
    sendVideoChannelMasks();
    std::vector<Variant> args = liveSiteTriple(handle);
    args.push_back(Variant::ui4(_liveSites.siteDataByHandle(handle)));
    args.push_back(Variant::ui4(_liveSites.camerasOfHandle(handle)));
    fire(kLiveConnected, args);
}

// Cleans up after a closed session and then takes one of two ways: a site lost through the network
// waits for a reconnection and keeps its handle in the table, while any other close is reported
// and the handle cleared.
void ZirovezoCtrl::onLiveDisconnected(int32_t handle, int32_t closeCode) {
    // Asked first, since its answer decides what follows: whether the host requested the close,
    // whether the session was lost, whether it had logged in, and when the next attempt is due.
    const LiveReconnection::Closed closed = _reconnection.closed(handle);
    {
        MutexLock guard(_liveSystemMutex);
        // Drops the camera count of the closed session, so soundRate cannot use it if the handle
        // number comes up again.
        _liveCameraCounts.erase(handle);
    }
    const uint64_t tiles = _liveSites.slotsOfHandle(handle);
    voiceSessionClosed(handle);
    if (_screen) {
        forEachTile(tiles, [&](int32_t t) {
            if (t >= _screen->getCameraCount()) return;
            {
                // Locked for each tile separately, so the player is stopped and the zoom reset
                // without this lock held.
                std::lock_guard<Mutex> guard(_screen->mutex());
                _screen->resetCamera(t, kAllResetFlags);
            }
            // Sound and zoom belong to the selected tile, so a session closing behind other tiles
            // leaves both alone.
            if (t == _camera) {
                if (_audioPlayer) _audioPlayer->stop();
                if (_screen->isZoomed()) _screen->resetZoom();
            }
        });
    }
    // A close the host asked for is its request, also when the client had seen the session end first.
    const int32_t reason = closed.requested ? kUserRequest : disconnectionReason(closeCode);
    // All three must hold. A lost session with reason 4 is tried again; one the host closed has
    // reason 14 and is final even if the network failed first.
    if (_reconnectable && closed.lost && reconnects(reason)) {
        // The tiles show the site connecting until it is back or given up; it waits before the host hears
        // of it, so that a close the host asks for meanwhile ends it.
        setTilesState(tiles, CameraLayer::Connecting);
        reconnectAt(handle, closed.due);
        // The host hears of the loss once; the attempts that follow fail silently.
        if (closed.loggedIn) {
            fireLiveDisconnected(liveSiteTriple(handle), _liveSites.siteDataByHandle(handle), reason);
        }
        // Returns before clearHandle on purpose: reconnectLiveSite finds the site through the
        // closed handle.
        return;
    }
    // Fired before the handle is cleared, because the site's texts and data are looked up by it.
    fireLiveDisconnected(liveSiteTriple(handle), _liveSites.siteDataByHandle(handle), reason);
    _liveSites.clearHandle(handle);
}

// The new due time may be earlier than the one the timer is set for, so the timer is worked out
// again straight away.
void ZirovezoCtrl::reconnectAt(int32_t handle, uint32_t due) {
    _reconnection.wait(handle, due);
    onReconnectTimer();
}

// One timer serves all waiting sites. Each run stops it, takes out the sites that are due and sets
// it for the nearest one left, or leaves it off when none waits.
void ZirovezoCtrl::onReconnectTimer() {
    _window->killTimer(kReconnectTimer);
    const uint32_t now = platform::sys::getTickCount();
    for (int32_t handle : _reconnection.takeDue(now)) {
        // Posted, not called: an attempt that fails can come back here through reconnectAt, and
        // the message keeps the two from nesting.
        platform::ui::postMessage(_window->getSafeHwnd(), kReconnect, static_cast<WPARAM>(handle), 0);
    }
    if (const std::optional<uint32_t> left = _reconnection.nextDue(now)) {
        // A due time reached just now leaves 0, which is raised to 1 ms.
        _window->setTimer(kReconnectTimer, std::max(*left, 1u));
    }
}

// Runs the change for each tile showing the camera, with the screen's lock held throughout, so a
// change should be short. If no tile shows the camera, nothing is called.
template <class Change> void ZirovezoCtrl::changeTilesOf(int32_t handle, int32_t camera, Change change) {
    if (!_screen) return;
    std::lock_guard<Mutex> guard(_screen->mutex());
    forEachTile(_liveSites.slotsOfCamera(handle, camera), [&](int32_t t) {
        if (t < _screen->getCameraCount()) change(t);
    });
}

void ZirovezoCtrl::onLiveCameraInfo(int32_t handle, LPARAM lParam) {
    // The record is owned from here on, so each return below frees it.
    const std::unique_ptr<ICameraInfo> record = takeCell<ICameraInfo>(lParam);
    if (!record) return;
    std::vector<Variant> args = liveSiteTriple(handle);
    // The recorder says whether a camera can be moved, the session whether this user may move it.
    // A tile's mark needs both.
    const bool ptzRight = _liveClient && _liveClient->isAbleToPtzControl(handle);
    switch (record->recordType()) {
    case CAMERA_INFO: {
        const auto& info = static_cast<const CameraInfo&>(*record);
        // The recorder's count is capped at what the record can hold, so the loop does not read
        // past its arrays.
        const int32_t count = std::min(info.count(), CameraInfo::kCapacity);
        SAFEARRAY* array = SafeArrayCreateVector(VT_DISPATCH, 0, static_cast<uint32_t>(count));
        uint32_t videoLoss = 0;
        for (int32_t c = 0; c < count; ++c) {
            const bool ptz = info.ptzAvailable(c) && ptzRight;
            const std::wstring title = titleOf(info.title(c));
            changeTilesOf(handle, c, [&](int32_t t) {
                _screen->setVideoStatus(videoStatusOf(info.status(c)), t);
                _screen->setCovertLevel(covertLevelOf(info.covert(c)), t);
                _screen->setTitle(title, t);
                _screen->setPtzMark(t, ptz);
                if (CameraLayer* layer = _screen->getLayer(t)) layer->setVoiceMark(info.voiceAvailable(c));
            });
            // The object is built for each camera of the recorder, also for those no tile shows,
            // so the host gets the complete list.
            LiveCameraState state{title, cameraStatusOf(info.status(c)), covertLevelOf(info.covert(c)),
                                  static_cast<int16_t>(info.ptzModel(c)), ptz, info.voiceAvailable(c)};
            IDispatch* object = newCameraInfoObject(state);
            const int32_t index = c;
            if (array) SafeArrayPutElement(array, &index, object);
            // The array holds its own reference after SafeArrayPutElement, so the one from
            // creation is given back.
            if (object) object->Release();
            // Cameras 1 and 3 without video give 0b1010. The mask replaces the stored one below,
            // while a single status record later changes one bit of it.
            if (info.status(c) == CAMERA_VIDEO_LOSS) videoLoss |= 1u << c;
        }
        if (_screen) _screen->repaint();
        DvrStatusRecord status = _liveSites.statusByHandle(handle);
        status.pairs[DvrStatusRecord::Cameras] = {count, BitMask32(videoLoss)};
        _liveSites.setStatus(handle, status);
        args.push_back(Variant::array(VT_DISPATCH, array));
        fire(kLiveCameraInfoReceived, args);
        return;
    }
    case CAMERA_TITLE_INFO: {
        const auto& info = static_cast<const CameraTitleInfo&>(*record);
        const std::wstring title = titleOf(info.title());
        changeTilesOf(handle, info.camera(), [&](int32_t t) { _screen->setTitle(title, t); });
        args.push_back(Variant::i2(info.camera()));
        args.push_back(Variant::text(title));
        fire(kLiveCameraTitleReceived, args);
        return;
    }
    case CAMERA_STATUS_INFO: {
        const auto& info = static_cast<const CameraStatusInfo&>(*record);
        changeTilesOf(handle, info.camera(), [&](int32_t t) { _screen->setVideoStatus(videoStatusOf(info.status()), t); });
        DvrStatusRecord status = _liveSites.statusByHandle(handle);
        uint32_t loss = status.pairs[DvrStatusRecord::Cameras].mask.getFlags();
        const uint32_t bit = 1u << (info.camera() % 32);
        // Only this camera's bit changes. With a mask of 0b1010, camera 1 coming back leaves
        // 0b1000, and the stored count stays as it was.
        loss = info.status() == CAMERA_VIDEO_LOSS ? loss | bit : loss & ~bit;
        status.pairs[DvrStatusRecord::Cameras].mask = BitMask32(loss);
        _liveSites.setStatus(handle, status);
        args.push_back(Variant::i2(info.camera()));
        args.push_back(Variant::i4(cameraStatusOf(info.status())));
        fire(kLiveCameraStatusReceived, args);
        return;
    }
    case CAMERA_COVERT_INFO: {
        const auto& info = static_cast<const CameraCovertInfo&>(*record);
        changeTilesOf(handle, info.camera(), [&](int32_t t) { _screen->setCovertLevel(covertLevelOf(info.covert()), t); });
        args.push_back(Variant::i2(info.camera()));
        args.push_back(Variant::i4(covertLevelOf(info.covert())));
        fire(kLiveCameraCovertReceived, args);
        return;
    }
    case CAMERA_PTZ_AVAILABLE_INFO: {
        const auto& info = static_cast<const CameraPtzAvailableInfo&>(*record);
        changeTilesOf(handle, info.camera(), [&](int32_t t) { _screen->setPtzMark(t, info.available() && ptzRight); });
        args.push_back(Variant::i2(info.camera()));
        // The host is told what the recorder says about the camera; the user's right counts only
        // for the mark on the tile.
        args.push_back(Variant::boolean(info.available()));
        args.push_back(Variant::i2(static_cast<int16_t>(info.ptzModel())));
        fire(kLiveCameraPtzAvailableReceived, args);
        return;
    }
    case CAMERA_AUDIO_AVAILABLE_INFO: {
        const auto& info = static_cast<const CameraAudioAvailableInfo&>(*record);
        changeTilesOf(handle, info.camera(), [&](int32_t t) {
            if (CameraLayer* layer = _screen->getLayer(t)) layer->setVoiceMark(info.voiceAvailable());
        });
        args.push_back(Variant::i2(info.camera()));
        args.push_back(Variant::boolean(info.voiceAvailable()));
        fire(kLiveCameraVoiceAvailableReceived, args);
        return;
    }
    default: return;
    }
}

// Event records share one layout, a count and a mask, so the record's type merely picks the pair
// to fill. The default branch returns, so pair is set whenever the code below runs.
void ZirovezoCtrl::onLiveEventInfo(int32_t handle, LPARAM lParam) {
    const std::unique_ptr<INetEventInfo> record = takeCell<INetEventInfo>(lParam);
    if (!record) return;
    DvrStatusRecord::Pair pair;
    switch (record->recordType()) {
    case MOTION_EVENT_INFO: pair = DvrStatusRecord::Motion; break;
    case SENSOR_EVENT_INFO: pair = DvrStatusRecord::Sensors; break;
    case TEXT_IN_EVENT_INFO: pair = DvrStatusRecord::TextIn; break;
    case MOTION_STAY_EVENT_INFO: pair = DvrStatusRecord::MotionStay; break;
    case SABOTAGE_EVENT_INFO: pair = DvrStatusRecord::Sabotage; break;
    default: return;
    }
    const auto& event = static_cast<const MaskEventInfo&>(*record);
    DvrStatusRecord status = _liveSites.statusByHandle(handle);
    // The record brings the whole state of its kind, so the pair is replaced, not merged. The
    // other pairs survive because the status was read from the table first.
    status.pairs[pair] = {event.count(), BitMask32(event.activeMask())};
    _liveSites.setStatus(handle, status);
}

void ZirovezoCtrl::onLivePtzPresetList(int32_t handle, LPARAM lParam) {
    const std::unique_ptr<ICameraPtzCommand> record = takeCell<ICameraPtzCommand>(lParam);
    if (!record || record->recordType() != CAMERA_PTZ_PRESET_LIST_COMMAND || !_screen) return;
    const auto& list = static_cast<const CameraPtzPresetListCommand&>(*record);
    // Names beyond the table's number of presets are left out.
    const int32_t count = std::min(list.count(), SiteTable::kPresetCount);
    forEachTile(_liveSites.slotsOfCamera(handle, list.camera()), [&](int32_t t) {
        if (t >= _screen->getCameraCount()) return;
        // Labels are kept for each tile, not for each camera, so two tiles showing the same camera
        // both get the list.
        for (int32_t j = 0; j < count; ++j) _liveSites.setPresetLabel(t, j, list.name(j));
    });
}

// A single alarm changes one bit and keeps the count; a list replaces both. Either way the work is
// done on a copy, which takes effect only through setStatus at the end.
void ZirovezoCtrl::onLiveAlarm(int32_t handle, LPARAM lParam) {
    const std::unique_ptr<IAlarmCommand> record = takeCell<IAlarmCommand>(lParam);
    if (!record) return;
    DvrStatusRecord status = _liveSites.statusByHandle(handle);
    DvrStatusRecord::CountMask& alarms = status.pairs[DvrStatusRecord::AlarmOutputs];
    if (record->recordType() == ALARM_COMMAND) {
        const auto& alarm = static_cast<const AlarmCommand&>(*record);
        const uint32_t bit = 1u << (alarm.output() % 32);
        const uint32_t mask = alarms.mask.getFlags();
        // With a mask of 0b0001, output 3 switched on gives 0b1001; switched off again, it gives
        // 0b0001.
        alarms.mask = BitMask32(alarm.on() ? mask | bit : mask & ~bit);
    } else if (record->recordType() == ALARM_LIST_COMMAND) {
        const auto& list = static_cast<const AlarmListCommand&>(*record);
        uint32_t mask = 0;
        for (int32_t i = 0; i < list.count(); ++i) {
            // A list of on, off, on gives 0b101.
            if (list.alarm(i).on()) mask |= 1u << (i % 32);
        }
        alarms = {list.count(), BitMask32(mask)};
    } else {
        return;
    }
    _liveSites.setStatus(handle, status);
}

void ZirovezoCtrl::onLiveSystemInfo(int32_t handle, LPARAM lParam) {
    const std::unique_ptr<RemoteSystemInfo> record = takeCell<RemoteSystemInfo>(lParam);
    if (!record) return;
    {
        MutexLock guard(_liveSystemMutex);
        // Kept for the media threads: liveCameraCount reads it when soundRate has to choose a
        // rate.
        _liveCameraCounts[handle] = record->cameraCount();
    }
    IDispatch* object = newRemoteSystemInfoObject(*record);
    std::vector<Variant> args = liveSiteTriple(handle);
    args.push_back(Variant::dispatch(object));
    fire(kLiveSystemInfoReceived, args);
    // Released only after the event has been fired, so the object lives through the host's
    // handling of it. A null object is possible and is skipped.
    if (object) object->Release();
}

void ZirovezoCtrl::onLiveTextIn(int32_t handle, LPARAM lParam) {
    const std::unique_ptr<TextInFrame> record = takeCell<TextInFrame>(lParam);
    // Text is passed on only while the selected tile is connecting or receiving.
    if (!record || (!layerInState(_camera, CameraLayer::Connecting) && !layerInState(_camera, CameraLayer::Receiving))) {
        return;
    }
    std::string text(record->text());
    if (text.size() > kTextInLength) text.resize(kTextInLength);
    const int32_t camera = _liveSites.slotCamera(_camera);
    // The host gets text only for the camera on the selected tile. An empty tile has a negative
    // camera and must not reach the mask test.
    if (camera < 0 || !record->channelMask().test(camera)) return;
    std::vector<Variant> args = liveSiteTriple(handle);
    args.push_back(Variant::text(platform::sys::utf8ToWide(text)));
    args.push_back(Variant::boolean(record->isTransactionStart()));
    args.push_back(Variant::boolean(record->isTransactionEnd()));
    fire(kLiveTextInReceived, args);
}

void ZirovezoCtrl::onLiveData(int32_t handle, LPARAM lParam) {
    const std::unique_ptr<DataFrame> record = takeCell<DataFrame>(lParam);
    if (!record) return;
    std::string text(record->text());
    if (text.size() > kDataTextLength) text.resize(kDataTextLength);
    // The sessions are matched by recorder address, not by handle, so data from a recorder other
    // than the selected tile's is dropped.
    if (_liveSites.connectionInfoByHandle(handle).address() != _liveSites.slotConnectionInfo(_camera).address()) {
        return;
    }
    std::vector<Variant> args = liveSiteTriple(handle);
    args.push_back(Variant::text(platform::sys::utf8ToWide(text)));
    fire(kLiveDataReceived, args);
}
