#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basekit/Interval.h"
#include "basekit/thread/Event.h"

#include "backup/IBackupListener.h"
#include "basekit/UniqueID.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ControlHosting.h"
#include "platform/com/Dispatch.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Messages.h"
#include "protocol/live/ILiveListener.h"
#include "protocol/playback/IPlaybackListener.h"
#include "protocol/util/Profiler.h"
#include "zirovezo/FrameDecoder.h"
#include "zirovezo/FrameState.h"
#include "zirovezo/LiveReconnection.h"
#include "zirovezo/PictureStream.h"
#include "zirovezo/SiteTable.h"
#include "zirovezo/screen/ThemeMaps.h"

class AudioPlayer;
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
namespace platform::ui {
class CCursor;
class CMenu;
}
class AbstractMessageWindow;
class ControlWindow;
class ConnectionInfo;
class RemoteAudioInfo;
struct FileTransferData;
struct ScreenImage;
struct ScreenInfo;
struct TitleInfo;
class BackupAgent;
class LocalPlaybackClient;
struct PlaybackRequest;

// The viewer control: its properties, methods and events, its window as a child of the host's, and what
// `Init` builds and `Cleanup` tears down. Methods of roads not built yet answer their zero values.
class ZirovezoCtrl : public platform::com::DispatchObject,
                     public IConnectionPointContainer,
                     public IProvideClassInfo,
                     public IControlHosting,
                     public ILiveListener,
                     public IPlaybackListener,
                     public IBackupListener,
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

    // The playback client's calls, on its network and media dispatcher threads.
    void playbackSectionList(int32_t handle, const BitMask32& channels, const Interval& interval,
                             const SectionIds& sections) override;
    void playbackAudioFrame(int32_t handle, const MediaFrame& frame) override;
    void playbackVideoFrame(int32_t handle, bool show, int32_t speed, const MediaFrame& frame) override;
    void playbackTextIn(int32_t handle, const TextInFrame& frame) override;
    void playbackData(int32_t handle, bool show, int32_t speed, const MediaFrame& frame) override;
    void playbackStopped(int32_t handle, uint32_t reason) override;
    void playbackStateChanged(int32_t handle, uint32_t playType) override;
    void playbackAudioStopped(int32_t handle, const BitMask32& channels) override;
    void playbackTimeChanged(int32_t handle, const DateTime& time) override;

    // The backup agents' calls, on the playback client's threads (backupStarted inside the start).
    void backupStarted() override;
    void backupSectionList(int32_t handle, const BitMask32& channels, const Interval& interval,
                           const SectionIds& sections) override;
    void backupSucceeded() override;
    void backupFailed(int32_t reason) override;
    void backupProgress(int32_t percent) override;
    void backupVideoFrame(const MediaFrame& frame) override;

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
    static std::unique_ptr<platform::ui::CMenu> loadDewarpingMenu();
    // The dewarping menu's commands store a mode for the tile of the last right press; its items show it.
    bool onDewarpingCommand(uint32_t command);
    void checkDewarpingItems(platform::ui::CMenu& menu) const;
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
    // Ends a reconnection that waits for its turn as a close would; false when the handle has none.
    bool dropPendingReconnect(int32_t handle);
    bool disconnectLiveAll(bool waitable, uint32_t timeout);
    bool waitUntil(const std::function<bool()>& done, uint32_t timeout);
    // GetLiveSiteInfo and GetPlaybackSiteInfo: what the tile of the table shows.
    void getSiteInfo(SiteTable& sites, const platform::com::DispatchArguments& args);
    void getLivePtzPresetLabels(const platform::com::DispatchArguments& args);
    void getLiveDvrStatus(const platform::com::DispatchArguments& args);
    void onReconnectTimer();
    bool getScreenshotEx(const platform::com::DispatchArguments& args);
    // Opens a session to the site and binds it (again: to reach a lost site); throws what the connect
    // throws, or InvalidSessionHandleException when no session is had.
    int32_t openLiveSession(const ConnectionInfo& connection, int32_t line, const char* function,
                            bool again = false);
    // The lost site of the closed session is asked again at the tick, or at once when that has passed.
    void reconnectAt(int32_t handle, uint32_t due);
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
    // The sampling rate of a sound frame: the session's remote audio option's, else by the frame's chip
    // and the recorder's camera count.
    static int32_t soundRate(const RemoteAudioInfo* option, const MediaFrame& frame, int32_t cameraCount);
    int32_t liveCameraCount(int32_t handle);
    // Sleeps the pacing time; a stop of the live road ends it at once.
    void pace(uint32_t milliseconds);
    // The playback road: its methods, the playback clients' messages and the frames they deliver.
    bool callPlaybackMethod(DISPID id, const platform::com::DispatchArguments& args, platform::com::Variant& result);
    bool onPlaybackMessage(uint32_t message, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    void setPlaybackCamera(const platform::com::DispatchArguments& args, bool withEncType);
    void connectPlayback();
    // The entry's tiles back to not connected and PlaybackDisconnected with the reason.
    void siteNotOpened(int32_t entry, int32_t reason);
    bool disconnectPlaybackAll(bool waitable, uint32_t timeout);
    void play(const platform::com::DispatchArguments& args);
    // The bits of the site cameras of the visible tiles among the tiles given.
    uint32_t onScreenChannels(uint64_t tiles);
    // Hands a request to the current client's playback state machine, with the full search range.
    void jumpPlayback(const PlaybackRequest& request);
    void jumpToEvent(IDispatch* event);
    void jumpToTextIn(IDispatch* textIn);
    void showCamerasOf(int32_t handle, uint32_t channels);
    void requestTextInList(const platform::com::DispatchArguments& args);
    // The playback channels after the tiles on screen changed.
    void sendPlaybackChannels();
    std::vector<platform::com::Variant> playbackSiteTriple(int32_t handle);
    // An event raised off the user-interface thread reaches the host through the control's window.
    void postEvent(DISPID id, std::vector<platform::com::Variant> args);
    void postSectionList(uint32_t message, int32_t handle, const BitMask32& channels, const Interval& interval,
                         const SectionIds& sections);
    void onPlaybackConnected(int32_t handle);
    void onPlaybackDisconnected(int32_t handle, int32_t closeCode);
    void onPlaybackSystemInfo(int32_t handle, platform::ui::LPARAM lParam);
    void onPlaybackDates(int32_t handle, DISPID event, platform::ui::LPARAM lParam);
    void onPlaybackTimeSlices(int32_t handle, platform::ui::LPARAM lParam);
    void onSectionList(int32_t handle, DISPID event, platform::ui::LPARAM lParam);
    // Fires the event with the session's site triple before the arguments.
    void fireForSession(int32_t handle, DISPID event, std::vector<platform::com::Variant> args);
    void onPlaybackTextIn(int32_t handle, platform::ui::LPARAM lParam);
    void onPlaybackStorageList(int32_t handle, platform::ui::LPARAM lParam);
    void onPlaybackTime(int32_t handle);
    // The playback media path.
    void drawPlaybackFrame(int32_t handle, int32_t tile, int32_t camera, bool show, int32_t speed,
                           const MediaFrame& frame);
    // The aspect a picture is drawn with (0 and 0: the tile's own); aspectCode: tag 12 sets it.
    void pictureAspect(const MediaFrame& frame, bool aspectCode, int32_t& aspectX, int32_t& aspectY) const;
    // Scales the picture onto its tile ahead of the screen's lock; the draw under the lock then copies it.
    void scalePicture(int32_t tile, const MediaFrame& frame, const FrameDecoder::Picture& picture, bool aspectCode);
    // Draws the decoded picture on the tile, under the screen lock; aspectCode: tag 12 sets the aspect.
    void drawPicture(int32_t tile, const MediaFrame& frame, const FrameDecoder::Picture& picture, bool aspectCode);
    void takePlayStart(const MediaFrame& frame, const FrameDecoder::Picture& picture);
    std::wstring frameTitle(const MediaFrame& frame) const;
    // Local playback of storages on this computer.
    bool callLocalPlaybackMethod(DISPID id, const platform::com::DispatchArguments& args, platform::com::Variant& result);
    void getLocalStorageInfo(const std::wstring& pattern, platform::com::Variant& result);
    void connectBackupPlayback(uint64_t offset);
    // The local client's question for a protected storage's password: 1 accept, 2 refuse.
    platform::ui::LRESULT onStoragePasswordCheck(const char* stored, size_t length);
    // The caption of the control's own boxes: the title of the host's top window, else the control's name.
    std::wstring hostCaption() const;
    void startLocalPlaybackClient();
    // The backup road.
    bool callBackupMethod(DISPID id, const platform::com::DispatchArguments& args);
    // A job the host asked for: its agent and the agent's start arguments.
    struct BackupJob {
        BackupAgent* agent = nullptr;
        std::string target;
        Interval interval{DateTime(), DateTime()};
        uint32_t channels = 0;
        bool preview = false;
        bool withPassword = false;
        std::string password;
    };
    void startBackup(const platform::com::DispatchArguments& args, bool withPassword);
    void runBackup(BackupJob job);
    // The stop of the jump back after a job came: a job asked for meanwhile starts now.
    void jumpBackEnded();
    void startWaitingBackup();
    // Posts a job's end to the window.
    void postBackupDone(int32_t result);
    // No job's end and no jump back is under way.
    bool backupMayStart() const { return !_jumpingBack && _backupsEnding == 0; }
    // Ends a job that waited for the jump back and never started, with the host result.
    void dropWaitingBackup(int32_t result);
    void cancelBackup();
    void backupSectionSelected(uint32_t section);
    void onBackupCompleted(int32_t result);
    // Ends a running backup because its playback session closed.
    void abortBackupOnClose();
    void countFrame(Mutex& mutex, Profiler& statistics, const MediaFrame& frame);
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

    // PTZ and alarm commands (ZirovezoCtrlCommands.cpp).
    bool callCommandMethod(DISPID id, const platform::com::DispatchArguments& args, platform::com::Variant& result);
    // The tile's session and site camera; false when it has either not.
    bool ptzTarget(int16_t tile, int32_t& handle, uint8_t& siteCamera);
    void sendPtzCommand(int16_t tile, int32_t command, int32_t arg);
    void sendPtzPresetCommand(int16_t tile, int32_t command, int16_t preset, const std::wstring& label);
    void sendAlarmCommand(int16_t tile, int16_t output, bool on);
    void sendAlarmResetCommand(int16_t tile);

    // Voice transmission (ZirovezoCtrlVoice.cpp).
    struct VoiceRoad;
    void startVoiceRoad();
    // Stops both capture devices; their threads send nothing more.
    void stopVoiceCapture();
    void stopVoiceRoad();
    void setVoiceTransmission(bool on);
    void onLiveVoiceReady(int32_t handle, platform::ui::LPARAM lParam);
    void onLiveVoiceStopped(platform::ui::LPARAM lParam);
    // The voice session's live session closed.
    void voiceSessionClosed(int32_t handle);

    // The remote-setup road (ZirovezoCtrlSetup.cpp).
    struct SetupRoad;
    void startSetupRoad();
    void stopSetupRoad();
    bool callSetupMethod(DISPID id, const platform::com::DispatchArguments& args, platform::com::Variant& result);
    bool onSetupMessage(uint32_t message, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam,
                        platform::ui::LRESULT& result);
    void connectSetup(const platform::com::DispatchArguments& args);
    bool disconnectSetup(bool waitable, uint32_t timeout);
    void fireSetupDisconnected(int32_t reason);
    void upgrade(const std::wstring& fileName, const std::wstring& packageCode, int32_t infoLength, bool littleEndian);
    void upgradeFailed(int32_t reason, int32_t error);
    template <class Step> void upgradeStep(Step step);
    void setupExport(int16_t handle, int32_t type, bool state, const std::wstring& filePath);
    void setupImport(int16_t handle, int32_t type, bool state, std::vector<std::wstring> files);
    void queueSignageImport(int16_t handle);
    void cancelSetupImport();
    void writeExportPiece(int16_t handle, const FileTransferData& data);
    void setupClosed(int32_t closeCode);
    // Ends the setup session; its disconnection event carries the reason.
    void endSetupSession(int32_t reason);
    // Ends a session whose recorder has not sent its screen within the wait.
    void checkSetupScreenWait();
    void showScreenPiece(const ScreenImage& image);
    void setSetupScreenSize(const ScreenInfo& info);
    void editTitles(const TitleInfo& titles);
    void zoneReady(DISPID event, int16_t handle, uint32_t camera);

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
    // Set by the window's thread, read by the media threads.
    std::atomic<int16_t> _camera{0};
    std::atomic<int32_t> _layout{3};
    // Background, covert background, video-loss background, text, border, marked border, dragging border.
    std::array<uint32_t, 7> _colors;
    int16_t _audioVolume = 0;
    bool _audioMuted = false;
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
    std::unique_ptr<platform::gfx::Bitmap> _ptzPicture;
    std::unique_ptr<platform::gfx::Bitmap> _noSignalPicture;
    ThemeMaps _themeMaps;
    std::unique_ptr<Screen> _screen;
    std::unique_ptr<MessageBar> _messageBar;
    std::unique_ptr<SignBoard> _signBoard;
    // The 16 x 16 frames of the network icon, made with the window, as the other two lists.
    std::unique_ptr<platform::gfx::ImageList> _networkIconImages;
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
    // Plays storages on this computer; both builds have it.
    std::unique_ptr<LocalPlaybackClient> _localPlaybackClient;
    // The client that playback requests go to; the media threads read it too.
    std::atomic<PlaybackClient*> _playbackClient{nullptr};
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
    // The live sessions as reconnection sees them, and the lost sites waiting for their next attempt.
    LiveReconnection _reconnection;
    // Set while the live road stops: pacing waits end at once.
    Event _livePacingStop;
    // The playback road: the list requests waiting for their page, the covert mark last taken per tile, the
    // tiles that showed a picture since the last jump, the play start waiting for its first picture, and
    // the road's own decoders (by camera) and statistics.
    bool _eventListPending = false;
    bool _textInListPending = false;
    std::array<std::atomic<uint32_t>, 64> _covertMarks{};
    std::atomic<uint64_t> _shownPictures{0};
    struct PlayStart {
        std::wstring siteName;
        std::wstring siteId;
        std::wstring address;
        uint32_t kind = 0;
    };
    Mutex _playStartMutex;
    std::unique_ptr<PlayStart> _playStart;
    std::unique_ptr<FrameDecoder> _playbackDecoder;
    Mutex _playbackStatisticsMutex;
    Profiler _playbackStatistics;
    // The newest frame time per session whose PlaybackTimeChanged waits on the window.
    Mutex _playbackTimeMutex;
    std::map<int32_t, DateTime> _playbackTimes;
    // The four backup agents by backup type, and the one of the last backup started.
    std::array<std::unique_ptr<BackupAgent>, 4> _backupAgents;
    BackupAgent* _backupAgent = nullptr;
    // A job's end is posted to the window and the jump back that follows is under way until its stop
    // comes; a job started meanwhile waits for both, so that neither reaches the next job.
    std::atomic<int32_t> _backupsEnding{0};
    bool _jumpingBack = false;
    std::optional<BackupJob> _waitingBackup;
    std::unique_ptr<SelectDispatcher> _setupDispatcher;
    std::unique_ptr<SetupClient> _setupClient;
    std::unique_ptr<SetupRoad> _setupRoad;
    std::unique_ptr<VoiceRoad> _voiceRoad;

    // Input state: the press that may start a tile drag, the drag, and the tile of the last right press.
    int32_t _pressX = 0;
    int32_t _pressY = 0;
    bool _dragCandidate = false;
    bool _dragging = false;
    int32_t _dragSource = -1;
    int32_t _rightClickTile = 0;
    // The cursor over a tile that takes a drop, and the dewarping menu, made with the window.
    std::unique_ptr<platform::ui::CCursor> _dropCursor;
    std::unique_ptr<platform::ui::CMenu> _dewarpingMenu;
    // The dewarping mode of each screen layer (0 overview, 1 ceiling, 2 ground, 3 wall), made by Init.
    std::vector<int32_t> _dewarpingModes;
};
