#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "basekit/UniqueID.h"
#include "codec/audio/IAudioGrabListener.h"
#include "codec/audio/ICaptureSoundGrabListener.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ControlHosting.h"
#include "platform/com/Dispatch.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Messages.h"
#include "zirovezo/PictureStream.h"
#include "zirovezo/screen/ThemeMaps.h"

class AudioGrabber;
class AudioPlayer;
class DirectSoundCapture;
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

// The viewer control: its properties, methods and events, its window as a child of the host's, and what
// `Init` builds and `Cleanup` tears down. Methods of roads not built yet answer their zero values.
class ZirovezoCtrl : public platform::com::DispatchObject,
                     public IConnectionPointContainer,
                     public IProvideClassInfo,
                     public IControlHosting,
                     public IAudioGrabListener,
                     public ICaptureSoundGrabListener,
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

    // The microphone's blocks, on the capture threads; voice transmission sends them.
    void audioGrabbed(const uint8_t* data, int32_t blockLength, int32_t blockCount,
                      const CodecInfo* codecInfo) override;
    void soundGrabbed(const uint8_t* data, int32_t blockLength, int32_t blockCount,
                      const CodecInfo* codecInfo) override;

    bool isModified() const { return _modified; }
    // The control window's messages.
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);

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
    // Steps of the live and playback roads, which fill them in.
    void exchangeSiteSlots(int32_t a, int32_t b);
    void sendChannelMasks();
    void reconnectLiveSite(uintptr_t session);
    // Only the selected tile's camera is heard.
    void sendAudioChannelMasks();
    // Ends voice transmission when the selected tile belongs to another live session than the one before.
    void endVoiceOnSiteChange(int32_t previous, int32_t camera);
    void setVoiceTransmission(bool on);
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
    // Screenshots and playback preview pictures.
    PictureStreamArea _screenshotArea{"image/jpeg"};
    PictureStreamArea _previewArea{"image/jpeg"};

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
    std::unique_ptr<platform::gfx::Bitmap> _ptzPicture;
    std::unique_ptr<platform::gfx::Bitmap> _noSignalPicture;
    ThemeMaps _themeMaps;
    std::unique_ptr<Screen> _screen;
    // The microphone: OpenAL capture where a capture device exists, else the DirectSound capture.
    std::unique_ptr<AudioGrabber> _audioGrabber;
    std::unique_ptr<DirectSoundCapture> _soundCapture;
    std::unique_ptr<AudioPlayer> _audioPlayer;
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
    // The client that playback requests go to.
    PlaybackClient* _playbackClient = nullptr;
    std::unique_ptr<SelectDispatcher> _setupDispatcher;
    std::unique_ptr<SetupClient> _setupClient;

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
