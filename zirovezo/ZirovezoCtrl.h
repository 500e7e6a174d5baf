#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "basekit/thread/Event.h"

#include "basekit/UniqueID.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ControlHosting.h"
#include "platform/com/Dispatch.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Messages.h"
#include "protocol/live/ILiveListener.h"
#include "protocol/util/Profiler.h"
#include "zirovezo/FrameDecoder.h"
#include "zirovezo/FrameState.h"
#include "zirovezo/PictureStream.h"
#include "zirovezo/SiteTable.h"
#include "zirovezo/screen/ThemeMaps.h"

class Screen;
class BlockingQueue;
class LiveClient;
class PlaybackClient;
class RemotePlaybackClient;
class SelectDispatcher;
class SetupClient;
class MessageBar;
class SignBoard;
class PlaybackSignBoard;
class LoadingSignBoard;
namespace platform::gfx {
class ImageList;
}
class AbstractMessageWindow;
class ControlWindow;
class AudioPlayer;
class ConnectionInfo;
class RemoteAudioInfo;

// The viewer control: its properties, methods and events, its window as a child of the host's, and what
// `Init` builds and `Cleanup` tears down. Methods of roads not built yet answer their zero values.
class ZirovezoCtrl : public platform::com::DispatchObject,
                     public IConnectionPointContainer,
                     public IProvideClassInfo,
                     public IControlHosting,
                     public ILiveListener,
                     public platform::com::RefCounted {
public:
    explicit ZirovezoCtrl(platform::com::ModuleCount& module);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    uint32_t AddRef() override { return addRef(); }
    uint32_t Release() override { return release(); }

    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
    HRESULT GetClassInfo(ITypeInfo** info) override;
    HRESULT CreateControlWindow(uintptr_t parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                uintptr_t* window) override;
    HRESULT DestroyControlWindow() override;

    bool isModified() const { return _modified; }
    // The control window's messages.
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);

    // The live media, on the live client's media dispatcher threads.
    void liveAudioFrame(int32_t handle, const MediaFrame& frame) override;
    void liveVideoFrame(int32_t handle, const MediaFrame& frame, bool flag) override;
    void liveTextIn(int32_t handle, const MediaFrame& frame) override;
    void liveData(int32_t handle, const MediaFrame& frame) override;
    void liveAudioStopped(int32_t handle, const BitMask32& mask) override;

protected:
    HRESULT invokeMember(const platform::com::MemberDescription& member, bool put,
                         const platform::com::DispatchArguments& args, platform::com::Variant& result) override;

private:
    ~ZirovezoCtrl() override;

    void getProperty(DISPID id, platform::com::Variant& result) const;
    void setProperty(DISPID id, const platform::com::Variant& value);
    void callMethod(DISPID id, const platform::com::DispatchArguments& args, platform::com::Variant& result);
    void onCreate();
    void onDestroy();
    // Input and window messages of the control window; each answers whether it handled the message fully.
    bool onWindowMessage(uint32_t message, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam,
                         platform::ui::LRESULT& result);
    void onLeftButtonDown(int32_t x, int32_t y);
    void onMouseMove(int32_t x, int32_t y);
    void onLeftButtonUp(int32_t x, int32_t y);
    void onRightButtonDown(int32_t x, int32_t y);
    void onMouseWheel(int32_t delta, int32_t screenX, int32_t screenY);
    // The marked tile shows video and is not covert.
    bool markedTileShowsVideo() const;
    static void onSurfacesRestored(void* control, int32_t code);
    // The general methods; false for a member that is not one of them.
    bool callGeneralMethod(DISPID id, const platform::com::DispatchArguments& args, platform::com::Variant& result);
    bool layerInState(int32_t camera, int32_t state) const;
    bool anyLayerInState(int32_t state) const;
    void windowPosChanged();
    void showMessageWindow(AbstractMessageWindow* window, const std::wstring& text, uint32_t delay);
    int16_t dragOver(int32_t x, int32_t y, bool stop);
    void getScreenshot(const platform::com::DispatchArguments& args);
    void setDateTimeOsd(int16_t size, uint32_t alignment);
    void setTitleOsd(int16_t size);
    void setOsdVisibility(uint32_t mask);
    // The live road: its methods, the messages of the live client and the steps the window's input takes.
    bool callLiveMethod(DISPID id, const platform::com::DispatchArguments& args, platform::com::Variant& result);
    bool onLiveMessage(uint32_t message, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void setLiveCamera(const platform::com::DispatchArguments& args);
    void connectLive();
    void liveCameraDragDropped(IDispatch* connectionInfo, IDispatch* cameraInfo);
    void detachTile(int32_t tile);
    bool disconnectLive(int32_t camera, bool waitable, uint32_t timeout);
    // Ends a reconnection that waits for its timer; false when the handle has none.
    bool dropPendingReconnect(int32_t handle);
    bool disconnectLiveAll(bool waitable, uint32_t timeout);
    bool waitUntil(const std::function<bool()>& done, uint32_t timeout);
    void getLiveSiteInfo(const platform::com::DispatchArguments& args);
    void getLivePtzPresetLabels(const platform::com::DispatchArguments& args);
    void getLiveDvrStatus(const platform::com::DispatchArguments& args);
    void onReconnectTimer();
    bool getScreenshotEx(const platform::com::DispatchArguments& args);
    // Opens a session to the site and binds it; throws what the connect throws, or
    // InvalidSessionHandleException when no session is had.
    int32_t openLiveSession(const ConnectionInfo& connection, int32_t line, const char* function);
    void setTilesState(uint64_t tiles, int32_t state);
    void resetFrameState(int32_t tile);
    void onLiveConnected(int32_t handle);
    void onLiveDisconnected(int32_t handle, int32_t closeCode);
    void onLiveCameraInfo(int32_t handle, platform::ui::LPARAM lParam);
    void onLiveEventInfo(int32_t handle, platform::ui::LPARAM lParam);
    void onLivePtzPresetList(int32_t handle, platform::ui::LPARAM lParam);
    void onLiveAlarm(int32_t handle, platform::ui::LPARAM lParam);
    void onLiveSystemInfo(int32_t handle, platform::ui::LPARAM lParam);
    void onLiveTextIn(int32_t handle, platform::ui::LPARAM lParam);
    void onLiveData(int32_t handle, platform::ui::LPARAM lParam);
    // The site triple (name, address, id text) of a session, and the events that carry it.
    std::vector<platform::com::Variant> liveSiteTriple(int32_t handle);
    void fireLiveDisconnected(std::vector<platform::com::Variant> triple, uint32_t siteData, int32_t reason);
    // A camera's state on every tile of a session that shows it.
    template <class Change> void changeTilesOf(int32_t handle, int32_t camera, Change change);
    void sendAudioChannelMasks();
    void sendVideoChannelMasks();
    // Steps of the window's input and messages on the road's tables.
    void exchangeSiteSlots(int32_t a, int32_t b);
    void sendChannelMasks();
    void reconnectLiveSite(uintptr_t session);
    // The live media path.
    void drawLiveFrame(int32_t handle, const MediaFrame& frame, int32_t tile, int32_t camera);
    void countLiveFrame(const MediaFrame& frame);
    int32_t liveSoundRate(int32_t handle, const RemoteAudioInfo* option, const MediaFrame& frame);
    // Sleeps the pacing time; a stop of the live road ends it at once.
    void pace(uint32_t milliseconds);
    bool init(int16_t mode);
    // The live, remote playback and setup clients on their dispatchers (the full build only).
    void startLiveClient();
    void startRemotePlaybackClient();
    void startSetupClient();
    void cleanup();
    void stopLiveClient();
    void stopPlaybackClients();
    void stopSetupClient();
    // The sum of the live and remote playback clients' upload or download rates, in bits per second.
    double clientRate(bool upload) const;
    void fire(DISPID id, const std::vector<platform::com::Variant>& args) { _events.fire(id, args); }

    platform::com::ConnectionPoint _events;
    // A new identifier per instance; the first instance in the process owns the process-wide services.
    UniqueID _instanceId;
    bool _modified = false;
    // Whether the frame paths write their statistics; read from "app.ini" at window creation.
    bool _trace = false;
    // Screenshots and playback preview pictures.
    PictureStreamArea _screenshotArea{"image/jpeg"};
    PictureStreamArea _previewArea{"image/jpeg"};
    PictureStreamArea _screenshotExArea{"image/png"};

    uint32_t _languageId = 1033;
    int32_t _dateFormat = 0;
    int32_t _timeFormat = 1;
    uint8_t _alphaBlending = 0;
    int16_t _maxCameraCount = 64;
    int16_t _camera = 0;
    int32_t _layout = 3;
    // Background, covert background, video-loss background, text, border, marked border, dragging border.
    std::array<uint32_t, 7> _colors;
    int16_t _audioVolume = 0;
    bool _audioMuted = false;
    bool _voiceTransmission = false;
    bool _aspectRatio = false;
    bool _messageVisible = true;
    bool _reconnectable = false;
    bool _dragDroppable = false;
    int16_t _hwaccel = 0;

    bool _windowMovingSizing = false;
    bool _digitalZoomEnabled = false;
    bool _dewarpingEnabled = false;

    std::unique_ptr<ControlWindow> _window;
    // 12 and 13 pixels regular, 18 pixels bold.
    std::array<std::unique_ptr<platform::gfx::Font>, 3> _fonts;
    std::unique_ptr<platform::gfx::Font> _dateTimeFont;
    std::unique_ptr<platform::gfx::Font> _titleFont;
    std::unique_ptr<platform::gfx::Bitmap> _noSignalPicture;
    ThemeMaps _themeMaps;
    std::unique_ptr<Screen> _screen;
    std::unique_ptr<MessageBar> _messageBar;
    std::unique_ptr<SignBoard> _signBoard;
    // The 80 x 20 images of the playback speeds.
    std::unique_ptr<platform::gfx::ImageList> _speedImages;
    std::unique_ptr<PlaybackSignBoard> _playbackSignBoard;
    // The 32 x 32 frames of the loading animation.
    std::unique_ptr<platform::gfx::ImageList> _loadingImages;
    std::unique_ptr<LoadingSignBoard> _loadingSignBoard;

    // The network clients, each on a dispatcher of its own; the live media go through 32 video queues, an
    // audio queue and a data queue. None of them exists in the second build.
    std::unique_ptr<SelectDispatcher> _liveDispatcher;
    std::array<std::unique_ptr<BlockingQueue>, 32> _videoQueues;
    std::unique_ptr<BlockingQueue> _audioQueue;
    std::unique_ptr<BlockingQueue> _dataQueue;
    std::unique_ptr<LiveClient> _liveClient;
    std::unique_ptr<SelectDispatcher> _playbackDispatcher;
    std::unique_ptr<RemotePlaybackClient> _remotePlaybackClient;
    // The client that playback requests go to.
    PlaybackClient* _playbackClient = nullptr;
    // The live road: tiles and sites of live and playback, the frame state of every layer, the live road's
    // decoders (by tile), the sound player and the live video statistics.
    SiteTable _liveSites;
    SiteTable _playbackSites;
    std::unique_ptr<std::array<FrameState, 98>> _frameStates;
    std::unique_ptr<FrameDecoder> _liveDecoder;
    std::unique_ptr<AudioPlayer> _audioPlayer;
    Mutex _liveStatisticsMutex;
    Profiler _liveStatistics;
    // The camera count each live session's recorder reported, for its sound rate.
    Mutex _liveSystemMutex;
    std::map<int32_t, int32_t> _liveCameraCounts;
    // Sessions that logged in, and sites whose reconnection waits because the last attempt never did.
    std::set<int32_t> _loggedInSessions;
    std::vector<int32_t> _pendingReconnects;
    // Set while the live road stops: pacing waits end at once.
    Event _livePacingStop;
    std::unique_ptr<SelectDispatcher> _setupDispatcher;
    std::unique_ptr<SetupClient> _setupClient;

    // Input state: the press that may start a tile drag, the drag, and the tile of the last right press.
    int32_t _pressX = 0;
    int32_t _pressY = 0;
    bool _dragCandidate = false;
    bool _dragging = false;
    int32_t _dragSource = -1;
    int32_t _rightClickTile = 0;
};
