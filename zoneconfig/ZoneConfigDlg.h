#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codec/CodecAdapter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ToolTipCtrl.h"
#include "protocol/session/SelectDispatcher.h"
#include "zoneconfig/CommandLineInfo.h"
#include "zoneconfig/IRemoteLiveListener.h"
#include "zoneconfig/RemoteLiveClient.h"
#include "zoneconfig/Screen.h"
#include "zoneconfig/ZoneLayer.h"
#include "zoneconfig/ZoneStrings.h"

namespace zoneconfig {

// Dialog messages of the zone tools.
constexpr uint32_t WM_CONNECT_REQUEST = 0x401;
constexpr uint32_t WM_SESSION_CLOSED = 0x402;
// A task of the worker thread run on the dialog's thread while the worker waits (lParam: the task).
constexpr uint32_t WM_RUN_ON_UI = 0x403;

constexpr int32_t kToolBarHeight = 28;
// Pictures larger than this are the recorder's mistake, not a camera's.
constexpr int32_t kMaxPictureSide = 4096;

// The shell both zone tools share: the tool bar, the live session with its close reasons and retry, the
// video path onto the screen, the zone layer over it and the close question.
class ZoneConfigDlg : public platform::ui::CDialog, public IRemoteLiveListener {
public:
    // One tool button: id, radio (a group starts with groupStart), x in pixels, icon, tool tip id.
    struct Tool {
        uint32_t id;
        bool radio;
        bool groupStart;
        int32_t x;
        int32_t icon;
        uint32_t tip;
    };
    struct Look {
        uint32_t titleId;
        // Added to a privacy-tool session message id to give this tool's.
        int32_t stringOffset;
        platform::gfx::CSize clientSize;
        bool resizable;
        std::vector<Tool> tools;
        uint32_t reloadId;
        uint32_t updateId;
        uint32_t updatedId;
        uint32_t questionId;
    };

    ZoneConfigDlg(CommandLineInfo& info, Look look);
    ~ZoneConfigDlg() override;

    // Stops the session; subclasses call it first in their destructors.
    void shutdown();

    int32_t language() const { return _language; }
    std::wstring text(uint32_t id) const { return loadString(id, _language); }
    int32_t sessionHandle() const { return _handle; }
    RemoteLiveClient& client() { return _client; }
    Screen& screen() { return _screen; }
    ZoneLayer& layer() { return *_layer; }
    platform::ui::CToolTipCtrl& toolTips() { return _toolTips; }
    platform::ui::CButton* tool(uint32_t id);
    uint32_t decodeBufferSize() const { return static_cast<uint32_t>(_decodeBuffer.size()); }
    bool isConnectedFlag() const { return _connected; }

    // Listener operations every tool handles alike.
    void OnConnecting(int32_t) override {}
    void OnSessionOpened(int32_t handle) override;
    void OnDisconnected(int32_t handle, int32_t& reason) override;
    void OnProductInfo(int32_t, const ProductInfo&) override {}
    void OnSystemInfo(int32_t, const RemoteSystemInfo&) override {}
    void OnCameraInfo(int32_t, const ICameraInfo&) override {}
    void OnAudioFrame(int32_t, const MediaFrame&) override {}
    void OnVideoFrame(int32_t handle, const MediaFrame& frame) override;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override {}
    void onCancel() override {}

    // What the tools add to the shell.
    virtual std::unique_ptr<ZoneLayer> makeLayer() = 0;
    virtual void initTools() = 0;
    // A tool button other than reload and update.
    virtual void onTool(uint32_t id) = 0;
    virtual void sendZoneQuery() = 0;
    // Sends the layer's zones on the logged-in session.
    virtual void writeZones(int32_t handle) = 0;
    virtual void sizeForFirstFrame(const MediaFrame&) {}

    void reloadZones() { sendZoneQuery(); }
    // The update button: sends, then tells the operator; false when nothing went out.
    bool updateZones();
    // Runs the task on the dialog's thread; from the worker it waits for it (the dialog serves it).
    void runOnUi(const std::function<void()>& task);
    // Resizes the dialog's client area (the tool bar included) for a picture of the size below the tool
    // bar: centred on the screen the first time, later keeping its place where its frame stays on the
    // screen. The window keeps its minimum size; the picture, centred in a larger area,
    // keeps its size while the window keeps the size given here.
    void resizeClient(int32_t width, int32_t height);
    // The smallest client size: every tool button and the whole title, and a strip of picture.
    platform::gfx::CSize minimumClientSize() const;
    // Where the picture and the layer over it lie, in client coordinates.
    platform::gfx::CRect pictureRect() const;
    void enableTools(std::initializer_list<uint32_t> ids, bool enable);
    void showLayerOnUi();
    // The rect of the layer in screen coordinates: the picture's.
    platform::gfx::CRect layerScreenRect() const;

    CommandLineInfo& _info;
    Look _look;

private:
    void onConnectRequest();
    void onToolClicked(uint32_t id);
    // Sends the layer's zones; false when no logged-in session took them.
    bool sendZones();
    void onSessionClosed(int32_t reason);
    void askRetry(uint32_t messageId);
    void placeChildren();
    void onSystemClose();

    int32_t _language;
    // The picture's size and the client size that resizeClient gave, empty before.
    platform::gfx::CSize _pictureSize;
    platform::gfx::CSize _givenClient;
    std::atomic<int32_t> _handle{-1};
    std::atomic<bool> _connected{false};
    std::atomic<bool> _closing{false};
    std::atomic<bool> _minimised{false};
    std::vector<uint8_t> _decodeBuffer;
    std::unique_ptr<ZoneLayer> _layer;
    Screen _screen;
    std::vector<std::unique_ptr<platform::ui::CButton>> _tools;
    platform::ui::CToolTipCtrl _toolTips;
    CodecAdapter _codecAdapter;
    SelectDispatcher _dispatcher{1, "Remote Live Dispatcher", 1, 2};
    RemoteLiveClient _client{1, _dispatcher};
};

} // namespace zoneconfig
