#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ControlSite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "reelwick/PlaybackButtonState.h"
#include "reelwick/TimeLinePanel.h"
#include "zirovezo/host/Zirovezo.h"

// The backup player's window: the tool bar of playback, layout and window buttons, the viewer control
// below it and, under the control, the timeline panel. It opens the backup named on its command line
// (location and offset) through the control and follows the control's events.
class ReelwickDlg : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 102;
    static constexpr uint32_t kControlId = 200;
    static constexpr const char* kControlClassId = "54F9753E-743B-4367-B35A-69C8F6048C21";
    // Opens the backup once the window shows.
    static constexpr uint32_t WM_OPEN_BACKUP = 0x500;
    // Makes the control lay its screen out again for its new size.
    static constexpr uint32_t WM_CONTROL_RELAYOUT = 0x4C8;
    static constexpr uint32_t kPendingTimer = 1;
    static constexpr uint32_t kPendingDelay = 300;
    static constexpr int32_t kToolBarHeight = 28;
    static constexpr int32_t kClientWidth = 960;
    static constexpr int32_t kClientHeight = 568;
    static constexpr int32_t kMinimumWidth = 640;
    static constexpr int32_t kMinimumHeight = 480;
    static constexpr uint32_t kSiteData = 6;
    static constexpr uint32_t kMessageDelay = 1500;
    // The tool bar's buttons.
    enum : uint32_t {
        kFirst = 1000, kPlayBackward, kStepBackward, kPause, kStepForward, kPlayForward, kLast,
        kPreviousPage = 1007, kOneScreen = 1008, kFourScreens, kNineScreens, kSixteenScreens,
        kNextPage = 1012, kTimeline = 1013, kFullScreen = 1014,
    };
    // Pending actions.
    enum : int32_t { kPendingNone = 0, kPendingStep = 1, kPendingJump = 2 };

    // The command line as split: the program, the backup's location and the offset of its storage.
    explicit ReelwickDlg(std::vector<std::wstring> arguments);
    ~ReelwickDlg() override;

    // The offset argument when it is a decimal number of 0 to 4294967295.
    static std::optional<uint32_t> parseOffset(const std::wstring& text);
    // The play range of every request, as automation dates.
    static DATE earliest();
    static DATE latest();

    int32_t language() const { return _language; }
    std::wstring text(uint32_t id) const;
    zirovezo::host::Zirovezo& control() { return _control; }
    TimeLinePanel* timeline() const { return _timeline.get(); }
    platform::ui::CButton* tool(uint32_t id) const;
    PlaybackButtonState& buttonState() { return _buttons; }
    bool isTimelineShown() const { return _timelineShown; }
    bool isFullScreen() const { return _fullScreen; }
    int32_t currentLayout() const { return _currentLayout; }
    int32_t savedLayout() const { return _savedLayout; }
    bool hasPendingAction() const { return _pending; }
    int32_t pendingKind() const { return _pendingKind; }
    int32_t pendingDirection() const { return _pendingDirection; }
    // The storage the player chose last.
    const std::wstring& storageId() const { return _storageId; }

    // What the control's events do (dispatch id and arguments).
    virtual void onControlEvent(DISPID id, const platform::com::ControlSite::EventArgs& args);

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;
    void onOK() override {}
    void onCancel() override {}

private:
    // Start-up and window handling.
    void createToolBar();
    void setControlProperties();
    void openBackup();
    void updatePageButtons();
    void onLayoutChanged(int32_t previous, int32_t next);
    void onCameraCount(int32_t count);
    void onPageButton(bool next);
    void placeChildren();
    void toggleTimeline();
    void toggleFullScreen();
    void onSystemClose();
    void onDestroy();
    void enablePlayback(bool enable);

    // The backup's events.
    void onDisconnected(int32_t reason);
    void onStorageList(const VARIANT* storages);
    void onSystemInfo(const VARIANT* info);
    void onTimeChanged(DATE time);
    // Recording calendar, time slices and section lists.
    void onRecordingCalendar(const VARIANT* dates);
    void onDayPicked();
    void onTimeSlices(const VARIANT* slices);
    void onSectionList(DATE from, DATE to, const VARIANT* sections);

    // Playback buttons.
    void onPlaybackButton(uint32_t id);
    void runPlaybackAction(uint32_t id);
    void onPaused(int32_t reason);
    void onPendingTimer();
    void onTimePicked();
    void setPending(int32_t kind, int32_t direction);

    std::vector<std::wstring> _arguments;
    int32_t _language;
    zirovezo::host::Zirovezo _control;
    std::vector<std::unique_ptr<platform::ui::CButton>> _tools;
    std::unique_ptr<TimeLinePanel> _timeline;
    std::vector<PaintableWnd*> _paintList;
    PlaybackButtonState _buttons;
    platform::gfx::CSize _frameSize;
    bool _ready = false;
    int32_t _savedLayout = 3;
    int32_t _currentLayout = 3;
    bool _timelineShown = false;
    bool _fullScreen = false;
    bool _firstRequestSent = false;
    // The day whose slices were asked for last; a late time report may move the calendar off it.
    Date _pickedDay;
    bool _timelineFilled = false;
    bool _pending = false;
    int32_t _pendingKind = kPendingNone;
    int32_t _pendingDirection = 0;
    // The action of a pause report, carried out when the timer runs out.
    int32_t _scheduledKind = kPendingNone;
    int32_t _scheduledDirection = 0;
    std::wstring _storageId;
};
