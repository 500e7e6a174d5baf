#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/ControlSite.h"
#include "zezoz2/ConnectionDropTarget.h"
#include "zezoz2/IConnectionDropListener.h"

namespace zezoz2 {

// The main program's hold on the viewer control: the control made by its class id as a child of the main
// window, its typed calls by dispatch id and its drop target. A failed dispatch call throws Exception
// with the call's HRESULT as its code.
class Zirovezo : public IConnectionDropListener {
public:
    static constexpr const char* kClassId = "DBC0684C-77A5-41B6-A6F6-D2B4F5668654";
    static constexpr uint32_t kControlId = 1000;
    // The dispatch ids of the control's 56 events, in the order of its event interface.
    static const std::vector<DISPID>& eventIds();

    // The drop target sends to the main window and asks it for its mode.
    Zirovezo(platform::ui::HWND mainWindow, std::function<int32_t()> mode);
    ~Zirovezo() override;

    // Creates the control as child kControlId of the parent at the rectangle and connects its events to
    // the handler (dispatch id and arguments). False when the control cannot be made.
    bool create(platform::ui::HWND parent, const platform::gfx::CRect& rect,
                std::function<void(DISPID, const platform::com::ControlSite::EventArgs&)> handler);
    // Revokes the drop target, disconnects the events and lets the control go.
    void release();
    platform::ui::HWND window() const { return _site.window(); }
    bool exists() const { return _site.dispatch() != nullptr; }

    void registerDropTarget();
    void revokeDropTarget();
    ConnectionDropTarget& dropTarget() { return _dropTarget; }

    // Any method or property by dispatch id.
    platform::com::Variant invoke(DISPID id, const std::vector<platform::com::Variant>& args = {});
    platform::com::Variant getProperty(DISPID id);
    void setProperty(DISPID id, const platform::com::Variant& value);

    std::wstring Version();
    bool Connecting(int16_t camera);
    bool Connected(int16_t camera);
    bool ConnectedAny();
    void ShowMessage(const std::wstring& text, uint32_t delay);
    void HideMessage();
    void ShowSignBoard(const std::wstring& text);
    void FullScreen();
    void SiteDragging(int32_t x, int32_t y);
    int16_t CameraDragging(int32_t x, int32_t y);
    int16_t DragStopped(bool dropped, int32_t x, int32_t y);
    int16_t GetMaxCameraCount();
    int16_t GetCamera();

    // What the side panels' handlers use.
    struct SiteInfo {
        std::wstring siteName;
        std::wstring address;
        int16_t port = 0;
        int16_t siteCamera = 0;
        std::wstring cameraTitle;
        std::wstring siteId;
    };
    SiteInfo GetLiveSiteInfo(int16_t camera);
    SiteInfo GetPlaybackSiteInfo(int16_t camera);
    bool PtzAvailable(int16_t camera);
    bool VoiceAvailable(int16_t camera);
    bool GetAbleToPtzControl(int16_t camera);
    void SendPtzCommand(int16_t camera, int32_t command, int32_t argument);
    void SendPtzPresetCommand(int16_t camera, int32_t command, int16_t preset, const std::wstring& label);
    void SendAlarmCommand(int16_t camera, int16_t output, bool on);
    void SendAlarmResetCommand(int16_t camera);
    // The labels of presets 1 to count.
    std::vector<std::wstring> GetLivePtzPresetLabels(int16_t camera, uint32_t count);
    // Fills the status object (a "Zirovezo.ComDvrStatus.1").
    void GetLiveDvrStatus(int16_t camera, IDispatch* status);
    int16_t AudioVolume();
    void AudioVolume(int16_t volume);
    bool AudioMuted();
    void AudioMuted(bool muted);

    void siteDragging(platform::gfx::CPoint point) override;
    int16_t cameraDragging(int32_t camera, platform::gfx::CPoint point) override;
    int16_t dragStopped(bool dropped, platform::gfx::CPoint point) override;

private:
    SiteInfo siteInfo(DISPID id, int16_t camera);

    platform::com::ControlSite _site;
    ConnectionDropTarget _dropTarget;
};

} // namespace zezoz2
