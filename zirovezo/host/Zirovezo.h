#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/ControlSite.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Wnd.h"

namespace zirovezo::host {

// A program's hold on the viewer control: the control made by its class id as a child window, its typed
// calls by dispatch id and its events. A failed dispatch call throws Exception with the call's HRESULT
// as its code. Both programs use it: the main program and the backup player.
class Zirovezo {
public:
    Zirovezo() = default;
    virtual ~Zirovezo();

    // Creates the control of the class id as child controlId of the parent at the rectangle and connects
    // the events of the ids to the handler (dispatch id and arguments). False when the control cannot be
    // made.
    bool create(const char* classId, uint32_t controlId, platform::ui::HWND parent, const platform::gfx::CRect& rect,
                const std::vector<DISPID>& events,
                std::function<void(DISPID, const platform::com::ControlSite::EventArgs&)> handler);
    // Disconnects the events and lets the control go.
    virtual void release();
    platform::ui::HWND window() const { return _site.window(); }
    bool exists() const { return _site.dispatch() != nullptr; }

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
    void ShowPlaybackSignBoard(int16_t speed, uint32_t delay);
    void FullScreen();
    void SiteDragging(int32_t x, int32_t y);
    int16_t CameraDragging(int32_t x, int32_t y);
    int16_t DragStopped(bool dropped, int32_t x, int32_t y);
    int16_t GetMaxCameraCount();
    int16_t GetCamera();
    void RequestRecordingCalendar(int16_t camera);
    void RequestRecordingTimeSlice(int16_t camera, DATE from, DATE to);
    void Play(int16_t camera, int32_t type, DATE from, DATE to, int32_t direction, int32_t argument);
    void Pause(int16_t camera);
    void RequestStorageList();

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

    // The event and text-in searches of playback, their jumps and the recorder's storage change.
    void RequestEventCalendar(int16_t camera);
    void RequestEventList(int16_t camera, DATE from, DATE to, int32_t channelMask, int32_t eventMask,
                          int32_t maxItemCount);
    void RequestEventListContinue(int16_t camera, int32_t maxItemCount, bool forward);
    void JumpToEvent(int16_t camera, IDispatch* event);
    void RequestTextInCalendar(int16_t camera);
    void RequestTextInList(int16_t camera, DATE from, DATE to, bool caseSensitive,
                           const std::vector<std::wstring>& strings, int32_t maxItemCount);
    void RequestTextInListContinue(int16_t camera, int32_t maxItemCount, bool forward);
    void JumpToTextIn(int16_t camera, IDispatch* textIn);
    void RequestStorageChange(const std::wstring& storageId);

    // The backups of playback (the type's agent: 0 the storage format, 1 MP4, 2 self-playing, 3 AVI) and
    // the setup screens' input while a dialog of the host runs. StartBackupAuth protects the backup with
    // the password, which the caller drops afterwards.
    void StartBackup(int32_t type, const std::wstring& fileName, DATE from, DATE to, int32_t channelMask,
                     bool preview);
    void StartBackupAuth(int32_t type, const std::wstring& fileName, DATE from, DATE to, int32_t channelMask,
                         bool preview, const std::wstring& password);
    void CancelBackup();
    // The section chosen from the control's section list; 0 cancels the backup.
    void BackupSectionSelected(int32_t section);
    void EnableSetupScreenInput(bool enable);
    // The viewer's picture as the control's PNG stream; false with the control's error text when it failed.
    bool GetScreenshotEx(std::vector<uint8_t>& picture, std::wstring& error);

private:
    SiteInfo siteInfo(DISPID id, int16_t camera);

    platform::com::ControlSite _site;
};

} // namespace zirovezo::host
