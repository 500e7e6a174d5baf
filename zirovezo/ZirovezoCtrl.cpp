/*
 * Carries the control's COM calls and window messages to the screen, the network and playback
 * clients and the sound behind it. Calls come in through invokeMember, which parts them into
 * property reads, property writes and methods; messages come in through windowProc.
 * CreateControlWindow must come before init, which builds the screen and starts the clients.
 * Cleanup takes these down but leaves the window, so init may follow again, and destroying the
 * window runs cleanup as well. Properties live in members, so they can be set before init, which
 * then applies them.
 */
#include "zirovezo/ZirovezoCtrl.h"

#include <filesystem>
#include <memory>
#include <mutex>


#include "backup/AVIBackupAgent.h"
#include "backup/EXEBackupAgent.h"
#include "backup/MP4BackupAgent.h"
#include "backup/VazavaBackupAgent.h"
#include "codec/CodecModule.h"
#include "codec/audio/AudioDevice.h"
#include "codec/audio/AudioPlayer.h"
#include "uikit/WindowAlphaBlender.h"
#include "zirovezo/AutomationDescription.h"
#include "zirovezo/Identifiers.h"
#include "zirovezo/LanguageIds.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/Folders.h"
#include "platform/gfx/ImageList.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"
#include "protocol/live/LiveClient.h"
#include "protocol/playback/RemotePlaybackClient.h"
#include "vazava/playback/LocalPlaybackClient.h"
#include "protocol/session/SelectDispatcher.h"
#include "protocol/setup/SetupClient.h"
#include "protocol/util/BlockingQueue.h"
#include "zirovezo/AbstractMessageWindow.h"
#include "zirovezo/ControlProfile.h"
#include "zirovezo/ControlResources.h"
#include "zirovezo/LoadingSignBoard.h"
#include "zirovezo/PlaybackSignBoard.h"
#include "zirovezo/ScreenFallback.h"
#include "zirovezo/ControlStrings.h"
#include "zirovezo/ControlWindow.h"
#include "zirovezo/ZirovezoCtrlSetup.h"
#include "zirovezo/ZirovezoCtrlVoice.h"
#include "zirovezo/screen/DateTimeFormats.h"
#include "zirovezo/screen/IconAnimator.h"
#include "zirovezo/screen/Screen.h"

using platform::com::DispatchArguments;
using platform::com::MemberDescription;
using platform::com::MemberKind;
using platform::com::Variant;

namespace {

// The ids count up from the value given. The seven colors must stay together and in this order,
// from 0x8 to 0xE, because their distance from kBackgroundColor is the index into _colors:
// kTextColor is 0xB, so it is color 3. Init hands them to the screen under the same numbers.
enum Property : DISPID {
    kLanguageId = 0x1, kDateFormat, kTimeFormat, kAlphaBlending, kMaxCameraCount, kCamera, kLayout,
    kBackgroundColor, kCovertedBackgroundColor, kVideoLossBackgroundColor, kTextColor, kBorderColor,
    kMarkedBorderColor, kDraggingBorderColor,
    kAudioVolume = 0x10, kAudioMuted, kVoiceTransmission, kAspectRatio, kMessageVisible, kReconnectable,
    kDragDroppable, kHwaccel,
};

enum Method : DISPID {
    kInit = 0x100, kCleanup = 0x101, kWindowMovingSizing = 0x108, kCameraDragging = 0x112, kDragStopped = 0x113,
    kSetDewarpingEnable = 0x30B, kSetDigitalZoomEnable = 0x30E,
};

enum Event : DISPID { kCameraChanged = 0x5, kLayoutChanged = 0x6 };

// Layouts run from 0 to 7; setProperty refuses others.
constexpr int32_t kLayoutCount = 8;

#ifdef ZIROVEZO_SECOND_BUILD
// The second build plays back local storages and backups only: it has no network client.
constexpr bool kNetworkClients = false;
#else
constexpr bool kNetworkClients = true;
#endif
constexpr int32_t kLiveConnections = 64;
constexpr int32_t kSetupConnections = 64;
constexpr int32_t kMediaQueueSize = 0x100000;

// The process-wide services (codec module, audio output device) live from the first instance made until
// the last one goes.
std::mutex servicesMutex;
// Guarded by servicesMutex, as controls may be made and dropped on different threads.
int32_t instanceCount = 0;
// Whether the default capture device exists, as the first instance found it.
bool captureDevicePresent = false;

constexpr const wchar_t* kWindowClass = L"ZirovezoCtrl";

// Image lists and the PTZ icon are drawn on magenta, which they make transparent.
constexpr platform::gfx::COLORREF kMaskColor = 0x00FF00FFu;

std::unique_ptr<platform::gfx::ImageList> imageListOf(int32_t bitmap, int32_t size, int32_t height, int32_t count) {
    auto list = std::make_unique<platform::gfx::ImageList>(size, height, count);
    list->addMasked(zirovezo::controlBitmap(bitmap), kMaskColor);
    return list;
}

std::string controlFolder() {
    // The address of a static in this code tells moduleFolder which module is meant, so the folder
    // is the control's and not that of the hosting program.
    static const char anchor = 0;
    return platform::sys::moduleFolder(&anchor);
}

} // namespace

ZirovezoCtrl::ZirovezoCtrl(platform::com::ModuleCount& module)
    : DispatchObject(dispatchInterfaceDescription(), typeLibraryEnumerations()), RefCounted(&module),
      _events(static_cast<IDispatch&>(*this), zirovezo::kEventIid), _setupRoad(std::make_unique<SetupRoad>(*this)) {
    // Opaque black until the host sets its own colors.
    _colors.fill(0xFF000000u);
    std::lock_guard<std::mutex> guard(servicesMutex);
    // The count is compared before it goes up, so the instance that finds 0 starts the services.
    // The lock is held to the end of the constructor, so a second control made meanwhile waits
    // until they are ready.
    const bool first = instanceCount++ == 0;
    if (first) {
        codecModuleInit();
        openAudioDevice(captureDevicePresent);
    }
    // Only a control made while no other lives captures over OpenAL.
    _voiceRoad = std::make_unique<VoiceRoad>(*this, first && captureDevicePresent);
}

ZirovezoCtrl::~ZirovezoCtrl() {
    // The window goes before the services, because its destruction runs cleanup, which ends the
    // clients, the decoders and the audio player that use the codecs and the audio device.
    DestroyControlWindow();
    std::lock_guard<std::mutex> guard(servicesMutex);
    // Pairs with the count in the constructor; the codec module and the audio device close when it
    // is back at 0.
    if (--instanceCount == 0) {
        codecModuleTerm();
        closeAudioDevice();
    }
}


HRESULT ZirovezoCtrl::QueryInterface(REFIID iid, void** object) {
    using namespace platform::com;
    // The general dispatch interface and the control's own one share a pointer, since the own one
    // is reached through IDispatch too.
    return queryFromTable(iid, object,
                          {{&IID_IDispatch, static_cast<IDispatch*>(this)},
                           {&zirovezo::kDispatchIid, static_cast<IDispatch*>(this)},
                           {&IID_IConnectionPointContainer, static_cast<IConnectionPointContainer*>(this)},
                           {&IID_IProvideClassInfo, static_cast<IProvideClassInfo*>(this)},
                           {&IID_IControlHosting, static_cast<IControlHosting*>(this)}});
}

HRESULT ZirovezoCtrl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    // The control has one source of events, so other interface ids are turned down, with the out
    // pointer already null.
    if (!(iid == zirovezo::kEventIid)) return CONNECT_E_NOCONNECTION;
    *point = &_events;
    // COM hands out counted references: the caller releases this one.
    _events.AddRef();
    return S_OK;
}

HRESULT ZirovezoCtrl::GetClassInfo(ITypeInfo** info) {
    // A new description is made on each call, and the caller owns it. It describes the event
    // interface, not the dispatch interface.
    if (!info) return E_POINTER;
    *info = platform::com::newTypeInfo(eventInterfaceDescription(), typeLibraryEnumerations());
    return S_OK;
}

HRESULT ZirovezoCtrl::CreateControlWindow(uintptr_t parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                          int32_t height, uintptr_t* window) {
    if (!window) return E_POINTER;
    *window = 0;
    // One window per control; DestroyControlWindow must come before another is made.
    if (_window) return E_UNEXPECTED;
    platform::ui::CWnd* host = platform::ui::CWnd::fromHandle(parent);
    if (!host) return E_INVALIDARG;
    platform::ui::WindowClasses::registerClass(kWindowClass, L"");
    auto created = std::make_unique<ControlWindow>(*this);
    // The member is set before create, because create brings WM_CREATE to windowProc, which
    // already uses _window.
    _window = std::move(created);
    if (!_window->create(kWindowClass, L"", platform::ui::WS_CHILD | platform::ui::WS_VISIBLE,
                         platform::gfx::CRect(x, y, x + width, y + height), host, static_cast<uint32_t>(id))) {
        // Dropping the failed window lets a later call try again.
        _window.reset();
        return E_FAIL;
    }
    *window = _window->getSafeHwnd();
    return S_OK;
}

HRESULT ZirovezoCtrl::DestroyControlWindow() {
    if (_window) {
        // _window still points to the window here, as WM_DESTROY passes through windowProc and
        // ends in its baseProc. Only afterwards is the object freed.
        _window->destroyWindow();
        _window.reset();
    }
    return S_OK;
}

platform::ui::LRESULT ZirovezoCtrl::windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                               platform::ui::LPARAM lParam) {
    switch (message) {
    case platform::ui::WM_CREATE: onCreate(); break;
    case platform::ui::WM_DESTROY: onDestroy(); break;
    default: {
        platform::ui::LRESULT result = 0;
        // The setup session is asked first, and a message it takes does not reach the control's
        // own handling. Messages that neither takes go to the base procedure, as do WM_CREATE and
        // WM_DESTROY after their work here.
        if (onSetupMessage(message, wParam, lParam, result)) return result;
        if (onWindowMessage(message, wParam, lParam, result)) return result;
    }
    }
    return _window->baseProc(message, wParam, lParam);
}

void ZirovezoCtrl::onCreate() {
    _trace = zirovezo::readTraceSwitch(zirovezo::controlIniPath(controlFolder()));
    // setProperty applies a format only when it changes, so the formats the control starts with
    // are applied here.
    setDateFormat(_dateFormat);
    setTimeFormat(_timeFormat);
    // These lists belong to the window and not to the screen: they outlast cleanup, so that a
    // second init can use them again.
    _networkIconImages = imageListOf(2, 16, 16, 8);
    _loadingImages = imageListOf(3, 32, 32, 12);
    _speedImages = imageListOf(5, 80, 20, 14);
    _dropCursor = std::make_unique<platform::ui::CCursor>(zirovezo::controlCursorImage(1), 0, 0);
    _dewarpingMenu = loadDewarpingMenu();
}

void ZirovezoCtrl::onDestroy() {
    // The boards and the screen hold the image lists: they go first.
    cleanup();
    _networkIconImages.reset();
    _loadingImages.reset();
    _speedImages.reset();
}

// Answers false without a window. With a screen already built it answers true and ignores the
// mode, so cleanup has to come first for the control to change modes.
bool ZirovezoCtrl::init(int16_t mode) {
    if (!_window || _screen) return _screen != nullptr;
    using platform::gfx::Font;
    using platform::gfx::FontUnit;
    // The face is chosen once per init; a language set later changes the fonts with the next init.
    // Font 0 is for the screen's text, font 1 for the message bar and font 2 for the loading
    // board.
    const std::wstring face = _languageId == 1042 ? L"Malgun Gothic" : L"Segoe UI";
    _fonts[0] = std::make_unique<Font>(face, 12.0f, platform::gfx::FontStyleRegular, FontUnit::Pixel);
    _fonts[1] = std::make_unique<Font>(face, 13.0f, platform::gfx::FontStyleRegular, FontUnit::Pixel);
    _fonts[2] = std::make_unique<Font>(face, 18.0f, platform::gfx::FontStyleBold, FontUnit::Pixel);

    _ptzPicture = std::make_unique<platform::gfx::Bitmap>(zirovezo::controlBitmap(4));
    const std::string folder = controlFolder();
    const std::string lnf = zirovezo::readLnfName(zirovezo::controlIniPath(folder));
    const std::string noSignal = folder + "/" + lnf + "/nosignal.png";
    _noSignalPicture.reset();
    // The picture is optional: without a folder name in the settings, or without the file, the
    // theme simply gets no such image.
    if (!lnf.empty() && std::filesystem::is_regular_file(noSignal)) {
        _noSignalPicture = std::make_unique<platform::gfx::Bitmap>(platform::gfx::Bitmap::fromFile(noSignal));
    }

    // The maps take plain pointers to the fonts, pictures and image lists, which stay owned by
    // this object. That is why cleanup frees the screen before the fonts and pictures.
    _themeMaps = ThemeMaps();
    // Copies the colors as they are now. setProperty only stores a color, so one set after init
    // waits for the next init.
    for (int32_t key = 0; key < 7; ++key) _themeMaps.setColor(key, _colors[key]);
    _themeMaps.setColor(Screen::PtzIconColorKey, 0xFFFF00FFu);
    _themeMaps.setFont(Screen::OsdFont, _fonts[0].get());
    _themeMaps.setImage(Screen::PtzIconImage, _ptzPicture.get());
    _themeMaps.setObject(Screen::StatusFrames, _networkIconImages.get());
    if (_noSignalPicture) _themeMaps.setImage(Screen::NoSignalImage, _noSignalPicture.get());

    const platform::gfx::CRect rect = _window->getClientRect();
    // May run up to three times, once for each mode tried, and each run replaces the screen of the
    // one before. It takes the mode as its argument because the mode built may differ from the one
    // asked for.
    const auto build = [&](int32_t kind) {
        _screen = std::make_unique<Screen>(platform::gfx::CSize(rect.width(), rect.height()), _window->getSafeHwnd(),
                                           _themeMaps, _maxCameraCount, _camera, _layout, kind);
        _screen->getDrawingContext()->setRestoreCallback(&ZirovezoCtrl::onSurfacesRestored, this);
        // The hardware setting is passed on in mode 3 only, so after a fall back to mode 1 or 2 it
        // has no effect here.
        if (kind == 3) codecModuleSetHwAccel(_hwaccel != 0, nullptr);
    };
    // On failure nothing below has been started, so there are no clients or decoders to stop.
    if (buildScreenWithFallbacks(mode, build, _window.get(), _languageId) < 0) return false;
    {
        std::lock_guard<Mutex> guard(_screen->mutex());
        _screen->resetAll(0);
    }
    startVoiceRoad();
    _audioPlayer = std::make_unique<AudioPlayer>();
    // The player's answer is stored and not the value asked for, so that the property reads what
    // was really set.
    _audioVolume = static_cast<int16_t>(AudioPlayer::setVolume(_audioVolume));
    _audioPlayer->setMuted(_audioMuted);
    if (_audioMuted) _audioPlayer->stop();

    // Frame states and decoders are made before the clients, because those receive this control
    // when started and work on threads of their own.
    _frameStates = std::make_unique<std::array<FrameState, Screen::kLayerCount>>();
    _liveDecoder = std::make_unique<FrameDecoder>();
    _playbackDecoder = std::make_unique<FrameDecoder>();
    // Cleanup leaves this event set. Without the reset, the pacing of live frames would be cut
    // short after a second init.
    _livePacingStop.reset();
    // One mode for each screen layer, all starting at 0.
    _dewarpingModes.assign(Screen::kLayerCount, 0);

    // The remote client starts before the local one, and the first to start becomes the current
    // playback client. A build without network clients thus begins with the local one.
    if (kNetworkClients) {
        startLiveClient();
        startRemotePlaybackClient();
        startSetupClient();
    }
    startLocalPlaybackClient();
    // One backup agent per backup type: storage, MP4, self-playing file, AVI.
    _backupAgents = {std::make_unique<VazavaBackupAgent>(), std::make_unique<MP4BackupAgent>(),
                     std::make_unique<EXEBackupAgent>(), std::make_unique<AVIBackupAgent>()};
    // A plain pointer into the array above: the storage agent is the current one until another is
    // picked.
    _backupAgent = _backupAgents[0].get();

    ThemeMaps boardMaps;
    boardMaps.setColor(0, 0xFF000000u);
    boardMaps.setColor(1, 0xFF808080u);
    boardMaps.setColor(2, 0xFFD3D3D3u);
    // Copied so that the bar can add its own font under key 3 while the boards share the three
    // colors.
    ThemeMaps barMaps = boardMaps;
    barMaps.setFont(3, _fonts[1].get());
    _messageBar = std::make_unique<MessageBar>(barMaps);
    _messageBar->createOver(*_window);
    ThemeMaps loadingMaps = boardMaps;
    loadingMaps.setFont(3, _fonts[2].get());
    // The loading board and the playback board keep using image lists made in onCreate, so both
    // must be gone before onDestroy frees the lists.
    _loadingSignBoard = std::make_unique<LoadingSignBoard>(loadingMaps, *_loadingImages);
    _loadingSignBoard->createOver(*_window);
    _signBoard = std::make_unique<SignBoard>(boardMaps);
    _signBoard->createOver(*_window);
    _playbackSignBoard = std::make_unique<PlaybackSignBoard>(boardMaps, *_speedImages);
    _playbackSignBoard->createOver(*_window);

    // The blender is shared, so the value is set again here in case it differs from this control's
    // property.
    WindowAlphaBlender::getInstance()->setAlpha(_alphaBlending);
    return true;
}

// The dispatcher and the queues are made first, because the client takes the dispatcher by
// reference and the queues as plain pointers. stopLiveClient therefore ends the client before it
// frees them.
void ZirovezoCtrl::startLiveClient() {
    _liveDispatcher = std::make_unique<SelectDispatcher>(kLiveConnections, "Live Dispatcher", 1, 2);
    std::array<BlockingQueue*, 32> videoQueues{};
    for (size_t i = 0; i < _videoQueues.size(); ++i) {
        _videoQueues[i] = std::make_unique<BlockingQueue>(kMediaQueueSize, nullptr, BlockingQueue::kNoRecordLimit);
        videoQueues[i] = _videoQueues[i].get();
    }
    _audioQueue = std::make_unique<BlockingQueue>(kMediaQueueSize, nullptr, BlockingQueue::kNoRecordLimit);
    _dataQueue = std::make_unique<BlockingQueue>(kMediaQueueSize, nullptr, BlockingQueue::kNoRecordLimit);
    _liveClient = std::make_unique<LiveClient>(*_liveDispatcher);
    _liveClient->start(_window->getSafeHwnd(), videoQueues.data(), kMediaQueueSize, _audioQueue.get(),
                       kMediaQueueSize, _dataQueue.get(), kMediaQueueSize, &_liveSites, this);
}

void ZirovezoCtrl::startRemotePlaybackClient() {
    _playbackDispatcher = std::make_unique<SelectDispatcher>(1, "Playback Dispatcher", 1, 2);
    _remotePlaybackClient = std::make_unique<RemotePlaybackClient>(*_playbackDispatcher);
    _remotePlaybackClient->start(_window->getSafeHwnd(), this);
    _playbackClient = _remotePlaybackClient.get();
}

void ZirovezoCtrl::startLocalPlaybackClient() {
    _localPlaybackClient = std::make_unique<LocalPlaybackClient>();
    _localPlaybackClient->start(_window->getSafeHwnd(), this);
    // Leaves a remote client chosen earlier in place.
    if (!_playbackClient) _playbackClient = _localPlaybackClient.get();
}

void ZirovezoCtrl::startSetupClient() {
    _setupDispatcher = std::make_unique<SelectDispatcher>(kSetupConnections, "Setup Dispatcher", 1, 2);
    _setupClient = std::make_unique<SetupClient>(*_setupDispatcher, _window->getSafeHwnd());
    _setupClient->open();
    // The road comes last, once the client is open, and stopSetupClient stops it first.
    startSetupRoad();
}

void ZirovezoCtrl::stopLiveClient() {
    // Stopped while the dispatcher and the queues still exist, as the client works with both.
    // Without a client, as after a failed init, the call does nothing.
    if (_liveClient) _liveClient->stop();
    _liveClient.reset();
    _liveDispatcher.reset();
    _audioQueue.reset();
    _dataQueue.reset();
    for (auto& queue : _videoQueues) queue.reset();
}

void ZirovezoCtrl::stopPlaybackClients() {
    // Cleared first, as it points at one of the two clients about to be freed. The dispatcher goes
    // after the remote client that refers to it.
    _playbackClient = nullptr;
    _localPlaybackClient.reset();
    _remotePlaybackClient.reset();
    _playbackDispatcher.reset();
}

void ZirovezoCtrl::stopSetupClient() {
    stopSetupRoad();
    _setupClient.reset();
    _setupDispatcher.reset();
    _setupRoad->dialog.reset();
}

// Adds up the live and remote playback clients in the direction asked. Clients that are not
// running add nothing, and setup traffic is not counted.
double ZirovezoCtrl::clientRate(bool upload) const {
    double total = 0.0;
    if (_liveClient) total += upload ? _liveClient->totalUploadBps() : _liveClient->totalDownloadBps();
    if (_remotePlaybackClient) {
        total += upload ? _remotePlaybackClient->totalUploadBps() : _remotePlaybackClient->totalDownloadBps();
    }
    return total;
}

// Undoes init. It runs for the host's Cleanup call and again when the window is destroyed, so each
// step must bear being run when its object is already gone. The order matters: what delivers data
// ends before what receives it, and users end before the things they point to.
void ZirovezoCtrl::cleanup() {
    // A media thread that paces a frame lets go at once.
    _livePacingStop.set();
    // Captured sound goes to the live client and the live decoders: the capture ends before them.
    stopVoiceCapture();
    stopLiveClient();
    _reconnection.clear();
    // The playback clients' threads call the backup agents, and an agent's stop requests still under way
    // use its client: the clients' threads end first, then the agents go, then the clients.
    if (_remotePlaybackClient) _remotePlaybackClient->halt();
    if (_localPlaybackClient) _localPlaybackClient->halt();
    // The plain pointer is cleared before the agents it may point to are freed.
    _backupAgent = nullptr;
    _waitingBackup.reset();
    _jumpingBack = false;
    for (auto& agent : _backupAgents) agent.reset();
    _backupsEnding = 0;
    stopPlaybackClients();
    _frameStates.reset();
    _liveDecoder.reset();
    _playbackDecoder.reset();
    _dewarpingModes.clear();
    {
        // The play start has a mutex of its own, so it is dropped under that lock.
        MutexLock guard(_playStartMutex);
        _playStart.reset();
    }
    _messageBar.reset();
    _loadingSignBoard.reset();
    _signBoard.reset();
    _playbackSignBoard.reset();
    // The screen goes after the boards drawn over it and before the fonts and pictures its theme
    // points to. Being null again, it also lets init build a new one.
    _screen.reset();
    stopVoiceRoad();
    _audioPlayer.reset();
    for (auto& font : _fonts) font.reset();
    _dateTimeFont.reset();
    _titleFont.reset();
    _ptzPicture.reset();
    _noSignalPicture.reset();
    stopSetupClient();
}

// Answers S_OK whatever happened inside: a property value out of range is dropped without an
// error, and the host sees this only by reading the property back.
HRESULT ZirovezoCtrl::invokeMember(const MemberDescription& member, bool put, const DispatchArguments& args,
                                   Variant& result) {
    if (member.kind == MemberKind::Property) {
        if (put) {
            setProperty(member.id, args[0]);
        } else {
            getProperty(member.id, result);
        }
    } else {
        callMethod(member.id, args, result);
    }
    return S_OK;
}

void ZirovezoCtrl::getProperty(DISPID id, Variant& result) const {
    switch (id) {
    case kLanguageId: result.ulVal = _languageId; break;
    case kDateFormat: result.lVal = _dateFormat; break;
    case kTimeFormat: result.lVal = _timeFormat; break;
    case kAlphaBlending: result.iVal = _alphaBlending; break;
    case kMaxCameraCount: result.iVal = _maxCameraCount; break;
    case kCamera: result.iVal = _camera; break;
    case kLayout: {
        const int32_t layout = _layout;
        // A stored layout outside 0 to 7 reads as 3, so the host gets a usable number.
        result.lVal = (layout >= 0 && layout < kLayoutCount) ? layout : 3;
        break;
    }
    case kAudioVolume: result.iVal = _audioVolume; break;
    case kAudioMuted: result.boolVal = _audioMuted ? VARIANT_TRUE : VARIANT_FALSE; break;
    // Tells whether the voice road is ready, not the value last written: after a write of true it
    // can still read false.
    case kVoiceTransmission: result.boolVal = _voiceRoad->ready ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kAspectRatio: result.boolVal = _aspectRatio ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kMessageVisible: result.boolVal = _messageVisible ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kReconnectable: result.boolVal = _reconnectable ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kDragDroppable: result.boolVal = _dragDroppable ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kHwaccel: result.iVal = _hwaccel; break;
    default:
        if (id >= kBackgroundColor && id <= kDraggingBorderColor) result.ulVal = _colors[id - kBackgroundColor];
    }
}

// Cases that refuse a value, or find the camera or layout unchanged, return at once, so they
// neither fire an event nor mark the control as modified. Cases that break reach the mark at the
// end.
void ZirovezoCtrl::setProperty(DISPID id, const Variant& value) {
    // Read for every property, but meaningful only in the boolean cases, which are the ones that
    // use it.
    bool on = value.boolVal != 0;
    switch (id) {
    case kLanguageId:
        if (value.ulVal != _languageId) _languageId = normalizeLanguageId(value.ulVal);
        break;
    case kDateFormat:
        if (value.lVal != _dateFormat) {
            _dateFormat = value.lVal;
            setDateFormat(_dateFormat);
        }
        break;
    case kTimeFormat:
        if (value.lVal != _timeFormat) {
            _timeFormat = value.lVal;
            setTimeFormat(_timeFormat);
        }
        break;
    case kAlphaBlending:
        // The range is checked before the value is narrowed to a byte; 256 would otherwise turn
        // into 0.
        if (value.iVal < 0 || value.iVal > 255) return;
        _alphaBlending = static_cast<uint8_t>(value.iVal);
        WindowAlphaBlender::getInstance()->setAlpha(_alphaBlending);
        break;
    case kMaxCameraCount:
        // The upper end matches the 64 slots of the site table. Init passes the number to the
        // screen, so a screen already built keeps its own.
        if (value.iVal < 1 || value.iVal > 64) return;
        _maxCameraCount = value.iVal;
        break;
    case kCamera: {
        int16_t previous = _camera;
        // With 16 cameras, 15 is taken and 16 refused.
        if (value.iVal < 0 || value.iVal >= _maxCameraCount || value.iVal == previous) return;
        _camera = value.iVal;
        _voiceRoad->selectedTile = _camera;
        if (_screen) {
            // Another tile's session ends the talk; a tile of the same session carries it on.
            if (_liveSites.slotHandle(previous) != _liveSites.slotHandle(_camera)) setVoiceTransmission(false);
            const CameraLayer* layer = _screen->getLayer(_camera);
            // Noted before the camera is marked, since marking may turn to another page and make
            // the layer visible. Asked afterwards, it would hide that the page changed and that
            // new channel masks are due.
            const bool wasVisible = layer && layer->isVisible();
            {
                std::lock_guard<Mutex> guard(_screen->mutex());
                _screen->setMarkedCamera(_camera);
            }
            // Only the selected tile's camera is heard; a new layout page shows other cameras.
            sendAudioChannelMasks();
            if (!wasVisible) sendChannelMasks();
            _screen->repaint();
        }
        // Fired last, with the old and the new camera, so a handler that reads the control back
        // finds the change complete. It is fired without a screen too.
        fire(kCameraChanged, {Variant::i2(previous), Variant::i2(_camera)});
        break;
    }
    case kLayout: {
        int32_t previous = _layout;
        if (value.lVal < 0 || value.lVal >= kLayoutCount || value.lVal == previous) return;
        _layout = value.lVal;
        if (_screen) {
            {
                // The icon animator must not draw while the layers move: it restarts on the new layout.
                std::lock_guard<Mutex> guard(_screen->mutex());
                IconAnimator& animator = IconAnimator::instance();
                animator.halt();
                // Halting, moving the layers, repainting and restarting all happen under the
                // screen's mutex, so other threads that take it do not see half a layout.
                _screen->setLayout(_layout);
                _screen->repaintAll();
                animator.start();
            }
            // Another layout may show other cameras, so the recorders are told which to send. This
            // waits until the screen's mutex is free.
            sendChannelMasks();
        }
        fire(kLayoutChanged, {Variant::i4(previous), Variant::i4(_layout)});
        break;
    }
    case kAudioVolume:
        // Before init there is no player, so the value is stored as given and init passes it on.
        _audioVolume = _audioPlayer ? static_cast<int16_t>(AudioPlayer::setVolume(value.iVal)) : value.iVal;
        break;
    case kAudioMuted:
        _audioMuted = on;
        if (_audioPlayer) {
            _audioPlayer->setMuted(on);
            // Muting also stops the sound already under way; unmuting only lifts the flag.
            if (on) _audioPlayer->stop();
        }
        break;
    // No member is written here: setVoiceTransmission decides, and the property reads back from
    // the voice road.
    case kVoiceTransmission: setVoiceTransmission(on); break;
    case kAspectRatio: _aspectRatio = on; break;
    case kMessageVisible: _messageVisible = on; break;
    case kReconnectable: _reconnectable = on; break;
    case kDragDroppable: _dragDroppable = on; break;
    // Only stored; init reads it when it builds a screen in mode 3.
    case kHwaccel: _hwaccel = value.iVal; break;
    default:
        if (id >= kBackgroundColor && id <= kDraggingBorderColor) _colors[id - kBackgroundColor] = value.ulVal;
    }
    _modified = true;
}

void ZirovezoCtrl::callMethod(DISPID id, const DispatchArguments& args, Variant& result) {
    // The groups are asked in turn, and the first that knows the id ends the search; the later
    // ones are not called. An id handled by two groups would therefore reach only the earlier one,
    // and the switch below sees only ids that none of them took.
    if (callGeneralMethod(id, args, result) || callLiveMethod(id, args, result) ||
        callPlaybackMethod(id, args, result) || callBackupMethod(id, args) ||
        callLocalPlaybackMethod(id, args, result) || callCommandMethod(id, args, result) ||
        callSetupMethod(id, args, result)) {
        return;
    }
    switch (id) {
    case kInit: result.boolVal = init(args.i2(0)) ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kCleanup: cleanup(); break;
    case kWindowMovingSizing: _windowMovingSizing = args.boolean(0); break;
    case kCameraDragging:
    // Both ids answer -1.
    case kDragStopped: result.iVal = -1; break;
    case kSetDewarpingEnable: _dewarpingEnabled = args.boolean(0); break;
    case kSetDigitalZoomEnable: _digitalZoomEnabled = args.boolean(0); break;
    default: break;  // every other method answers its zero value until its road exists
    }
}
