#include "zirovezo/ZirovezoCtrl.h"

#include <filesystem>
#include <memory>
#include <mutex>


#include "codec/CodecModule.h"
#include "codec/audio/AudioDevice.h"
#include "codec/audio/AudioPlayer.h"
#include "uikit/WindowAlphaBlender.h"
#include "zirovezo/AutomationDescription.h"
#include "zirovezo/Identifiers.h"
#include "zirovezo/LanguageIds.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/Folders.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "protocol/live/LiveClient.h"
#include "protocol/playback/RemotePlaybackClient.h"
#include "protocol/session/SelectDispatcher.h"
#include "protocol/setup/SetupClient.h"
#include "protocol/util/BlockingQueue.h"
#include "zirovezo/AbstractMessageWindow.h"
#include "zirovezo/ControlProfile.h"
#include "zirovezo/LoadingSignBoard.h"
#include "zirovezo/PlaybackSignBoard.h"
#include "zirovezo/ControlStrings.h"
#include "zirovezo/ControlWindow.h"
#include "zirovezo/screen/DateTimeFormats.h"
#include "zirovezo/screen/DrawingContextException.h"
#include "zirovezo/screen/Screen.h"

using platform::com::DispatchArguments;
using platform::com::MemberDescription;
using platform::com::MemberKind;
using platform::com::Variant;

namespace {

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
int32_t instanceCount = 0;
// Whether the default capture device exists, as the first instance found it.
bool captureDevicePresent = false;

constexpr const wchar_t* kWindowClass = L"ZirovezoCtrl";
constexpr const wchar_t* kScreenCaption = L"Zirovezo Screen";

std::string controlFolder() {
    static const char anchor = 0;
    return platform::sys::moduleFolder(&anchor);
}

} // namespace

ZirovezoCtrl::ZirovezoCtrl(platform::com::ModuleCount& module)
    : DispatchObject(dispatchInterfaceDescription(), typeLibraryEnumerations()), RefCounted(&module),
      _events(static_cast<IDispatch&>(*this), zirovezo::kEventIid) {
    _colors.fill(0xFF000000u);
    std::lock_guard<std::mutex> guard(servicesMutex);
    if (instanceCount++ == 0) {
        codecModuleInit();
        openAudioDevice(captureDevicePresent);
    }
}

ZirovezoCtrl::~ZirovezoCtrl() {
    DestroyControlWindow();
    std::lock_guard<std::mutex> guard(servicesMutex);
    if (--instanceCount == 0) {
        codecModuleTerm();
        closeAudioDevice();
    }
}


HRESULT ZirovezoCtrl::QueryInterface(REFIID iid, void** object) {
    using namespace platform::com;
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
    if (!(iid == zirovezo::kEventIid)) return CONNECT_E_NOCONNECTION;
    *point = &_events;
    _events.AddRef();
    return S_OK;
}

HRESULT ZirovezoCtrl::GetClassInfo(ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = platform::com::newTypeInfo(eventInterfaceDescription(), typeLibraryEnumerations());
    return S_OK;
}

HRESULT ZirovezoCtrl::CreateControlWindow(uintptr_t parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                          int32_t height, uintptr_t* window) {
    if (!window) return E_POINTER;
    *window = 0;
    if (_window) return E_UNEXPECTED;
    platform::ui::CWnd* host = platform::ui::CWnd::fromHandle(parent);
    if (!host) return E_INVALIDARG;
    platform::ui::WindowClasses::registerClass(kWindowClass, L"");
    auto created = std::make_unique<ControlWindow>(*this);
    _window = std::move(created);
    if (!_window->create(kWindowClass, L"", platform::ui::WS_CHILD | platform::ui::WS_VISIBLE,
                         platform::gfx::CRect(x, y, x + width, y + height), host, static_cast<uint32_t>(id))) {
        _window.reset();
        return E_FAIL;
    }
    *window = _window->getSafeHwnd();
    return S_OK;
}

HRESULT ZirovezoCtrl::DestroyControlWindow() {
    if (_window) {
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
        if (onWindowMessage(message, wParam, lParam, result)) return result;
    }
    }
    return _window->baseProc(message, wParam, lParam);
}

void ZirovezoCtrl::onCreate() {
    _trace = zirovezo::readTraceSwitch(zirovezo::controlIniPath(controlFolder()));
    setDateFormat(_dateFormat);
    setTimeFormat(_timeFormat);
}

void ZirovezoCtrl::onDestroy() {
    cleanup();
}

bool ZirovezoCtrl::init(int16_t mode) {
    if (!_window || _screen) return _screen != nullptr;
    using platform::gfx::Font;
    using platform::gfx::FontUnit;
    const std::wstring face = _languageId == 1042 ? L"Malgun Gothic" : L"Segoe UI";
    _fonts[0] = std::make_unique<Font>(face, 12.0f, platform::gfx::FontStyleRegular, FontUnit::Pixel);
    _fonts[1] = std::make_unique<Font>(face, 13.0f, platform::gfx::FontStyleRegular, FontUnit::Pixel);
    _fonts[2] = std::make_unique<Font>(face, 18.0f, platform::gfx::FontStyleBold, FontUnit::Pixel);

    const std::string folder = controlFolder();
    const std::string lnf = zirovezo::readLnfName(zirovezo::controlIniPath(folder));
    const std::string noSignal = folder + "/" + lnf + "/nosignal.png";
    _noSignalPicture.reset();
    if (!lnf.empty() && std::filesystem::is_regular_file(noSignal)) {
        _noSignalPicture = std::make_unique<platform::gfx::Bitmap>(platform::gfx::Bitmap::fromFile(noSignal));
    }

    _themeMaps = ThemeMaps();
    for (int32_t key = 0; key < 7; ++key) _themeMaps.setColor(key, _colors[key]);
    _themeMaps.setColor(Screen::PtzIconColorKey, 0xFFFF00FFu);
    _themeMaps.setFont(Screen::OsdFont, _fonts[0].get());
    if (_noSignalPicture) _themeMaps.setImage(Screen::NoSignalImage, _noSignalPicture.get());

    const platform::gfx::CRect rect = _window->getClientRect();
    int32_t kind = mode;
    bool acceleratedTried = false;
    while (!_screen) {
        try {
            _screen = std::make_unique<Screen>(platform::gfx::CSize(rect.width(), rect.height()),
                                               _window->getSafeHwnd(), _themeMaps, _maxCameraCount, _camera, _layout,
                                               kind);
            _screen->getDrawingContext()->setRestoreCallback(&ZirovezoCtrl::onSurfacesRestored, this);
            if (kind == 3) codecModuleSetHwAccel(_hwaccel != 0, nullptr);
        } catch (const DirectDrawException&) {
            if (kind == 0) {
                kind = 1;
            } else if (kind == 1) {
                platform::ui::messageBox(_window.get(), controlString(1003, _languageId), kScreenCaption,
                                         platform::ui::MB_ICONWARNING);
                kind = 2;
            } else if (!acceleratedTried) {
                // A failed mode 3 goes the way of mode 0, once.
                acceleratedTried = true;
                kind = 1;
            } else {
                kind = 2;
            }
        } catch (const GdiException&) {
            platform::ui::messageBox(_window.get(), controlString(1002, _languageId), kScreenCaption,
                                     platform::ui::MB_ICONERROR);
            platform::ui::postQuitMessage(0);
            return false;
        }
    }
    {
        std::lock_guard<Mutex> guard(_screen->mutex());
        _screen->resetAll(0);
    }
    _audioPlayer = std::make_unique<AudioPlayer>();
    _audioVolume = static_cast<int16_t>(AudioPlayer::setVolume(_audioVolume));
    _audioPlayer->setMuted(_audioMuted);
    if (_audioMuted) _audioPlayer->stop();

    _frameStates = std::make_unique<std::array<FrameState, Screen::kLayerCount>>();
    _liveDecoder = std::make_unique<FrameDecoder>();
    _livePacingStop.reset();

    if (kNetworkClients) {
        startLiveClient();
        startRemotePlaybackClient();
        startSetupClient();
    }

    ThemeMaps boardMaps;
    boardMaps.setColor(0, 0xFF000000u);
    boardMaps.setColor(1, 0xFF808080u);
    boardMaps.setColor(2, 0xFFD3D3D3u);
    ThemeMaps barMaps = boardMaps;
    barMaps.setFont(3, _fonts[1].get());
    _messageBar = std::make_unique<MessageBar>(barMaps);
    _messageBar->createOver(*_window);
    ThemeMaps loadingMaps = boardMaps;
    loadingMaps.setFont(3, _fonts[2].get());
    _loadingImages = std::make_unique<platform::gfx::ImageList>(32, 32, 12);
    _loadingSignBoard = std::make_unique<LoadingSignBoard>(loadingMaps, *_loadingImages);
    _loadingSignBoard->createOver(*_window);
    _signBoard = std::make_unique<SignBoard>(boardMaps);
    _signBoard->createOver(*_window);
    _speedImages = std::make_unique<platform::gfx::ImageList>(80, 20, 14);
    _playbackSignBoard = std::make_unique<PlaybackSignBoard>(boardMaps, *_speedImages);
    _playbackSignBoard->createOver(*_window);

    WindowAlphaBlender::getInstance()->setAlpha(_alphaBlending);
    return true;
}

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
    _remotePlaybackClient->start(_window->getSafeHwnd(), nullptr);
    _playbackClient = _remotePlaybackClient.get();
}

void ZirovezoCtrl::startSetupClient() {
    _setupDispatcher = std::make_unique<SelectDispatcher>(kSetupConnections, "Setup Dispatcher", 1, 2);
    _setupClient = std::make_unique<SetupClient>(*_setupDispatcher, _window->getSafeHwnd());
    _setupClient->open();
}

void ZirovezoCtrl::stopLiveClient() {
    if (_liveClient) _liveClient->stop();
    _liveClient.reset();
    _liveDispatcher.reset();
    _audioQueue.reset();
    _dataQueue.reset();
    for (auto& queue : _videoQueues) queue.reset();
}

void ZirovezoCtrl::stopPlaybackClients() {
    _playbackClient = nullptr;
    _remotePlaybackClient.reset();
    _playbackDispatcher.reset();
}

void ZirovezoCtrl::stopSetupClient() {
    _setupClient.reset();
    _setupDispatcher.reset();
}

double ZirovezoCtrl::clientRate(bool upload) const {
    double total = 0.0;
    if (_liveClient) total += upload ? _liveClient->totalUploadBps() : _liveClient->totalDownloadBps();
    if (_remotePlaybackClient) {
        total += upload ? _remotePlaybackClient->totalUploadBps() : _remotePlaybackClient->totalDownloadBps();
    }
    return total;
}

void ZirovezoCtrl::cleanup() {
    // A media thread that paces a frame lets go at once.
    _livePacingStop.set();
    stopLiveClient();
    _loggedInSessions.clear();
    _pendingReconnects.clear();
    stopPlaybackClients();
    _frameStates.reset();
    _liveDecoder.reset();
    _messageBar.reset();
    _loadingSignBoard.reset();
    _signBoard.reset();
    _playbackSignBoard.reset();
    _screen.reset();
    _audioPlayer.reset();
    for (auto& font : _fonts) font.reset();
    _dateTimeFont.reset();
    _titleFont.reset();
    _noSignalPicture.reset();
    stopSetupClient();
}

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
    case kLayout: result.lVal = (_layout >= 0 && _layout < kLayoutCount) ? _layout : 3; break;
    case kAudioVolume: result.iVal = _audioVolume; break;
    case kAudioMuted: result.boolVal = _audioMuted ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kVoiceTransmission: result.boolVal = _voiceTransmission ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kAspectRatio: result.boolVal = _aspectRatio ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kMessageVisible: result.boolVal = _messageVisible ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kReconnectable: result.boolVal = _reconnectable ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kDragDroppable: result.boolVal = _dragDroppable ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kHwaccel: result.iVal = _hwaccel; break;
    default:
        if (id >= kBackgroundColor && id <= kDraggingBorderColor) result.ulVal = _colors[id - kBackgroundColor];
    }
}

void ZirovezoCtrl::setProperty(DISPID id, const Variant& value) {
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
        if (value.iVal < 0 || value.iVal > 255) return;
        _alphaBlending = static_cast<uint8_t>(value.iVal);
        WindowAlphaBlender::getInstance()->setAlpha(_alphaBlending);
        break;
    case kMaxCameraCount:
        if (value.iVal < 1 || value.iVal > 64) return;
        _maxCameraCount = value.iVal;
        break;
    case kCamera: {
        int16_t previous = _camera;
        if (value.iVal < 0 || value.iVal >= _maxCameraCount || value.iVal == previous) return;
        _camera = value.iVal;
        if (_screen) {
            const CameraLayer* layer = _screen->getLayer(_camera);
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
        fire(kCameraChanged, {Variant::i2(previous), Variant::i2(_camera)});
        break;
    }
    case kLayout: {
        int32_t previous = _layout;
        if (value.lVal < 0 || value.lVal >= kLayoutCount || value.lVal == previous) return;
        _layout = value.lVal;
        if (_screen) {
            {
                std::lock_guard<Mutex> guard(_screen->mutex());
                _screen->setLayout(_layout);
                _screen->repaintAll();
            }
            sendChannelMasks();
        }
        fire(kLayoutChanged, {Variant::i4(previous), Variant::i4(_layout)});
        break;
    }
    case kAudioVolume:
        _audioVolume = _audioPlayer ? static_cast<int16_t>(AudioPlayer::setVolume(value.iVal)) : value.iVal;
        break;
    case kAudioMuted:
        _audioMuted = on;
        if (_audioPlayer) {
            _audioPlayer->setMuted(on);
            if (on) _audioPlayer->stop();
        }
        break;
    case kVoiceTransmission: return;  // needs a live session, which does not exist yet
    case kAspectRatio: _aspectRatio = on; break;
    case kMessageVisible: _messageVisible = on; break;
    case kReconnectable: _reconnectable = on; break;
    case kDragDroppable: _dragDroppable = on; break;
    case kHwaccel: _hwaccel = value.iVal; break;
    default:
        if (id >= kBackgroundColor && id <= kDraggingBorderColor) _colors[id - kBackgroundColor] = value.ulVal;
    }
    _modified = true;
}

void ZirovezoCtrl::callMethod(DISPID id, const DispatchArguments& args, Variant& result) {
    if (callGeneralMethod(id, args, result) || callLiveMethod(id, args, result)) return;
    switch (id) {
    case kInit: result.boolVal = init(args.i2(0)) ? VARIANT_TRUE : VARIANT_FALSE; break;
    case kCleanup: cleanup(); break;
    case kWindowMovingSizing: _windowMovingSizing = args.boolean(0); break;
    case kCameraDragging:
    case kDragStopped: result.iVal = -1; break;
    case kSetDewarpingEnable: _dewarpingEnabled = args.boolean(0); break;
    case kSetDigitalZoomEnable: _digitalZoomEnabled = args.boolean(0); break;
    default: break;  // every other method answers its zero value until its road exists
    }
}
