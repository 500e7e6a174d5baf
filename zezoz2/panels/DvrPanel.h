#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "appdata/ISetupListener.h"
#include "uikit/PaintableWnd.h"
#include "zezoz2/panels/DvrStatusIndicator.h"

class ImageBox;
class ImageButton;
class ImageCheckBox;
class ImageCheckButton;
namespace platform::ui {
class CToolTipCtrl;
}

// What the status panel shows of a recorder.
struct DvrInfo {
    std::wstring siteName;
    std::wstring address;
    std::wstring description;
    std::wstring version;
    std::vector<std::wstring> cameraTitles;
};

// The recorder's status as the control reports it: counts and masks, bit i for row i.
struct DvrStatus {
    int32_t cameraCount = 0;
    uint32_t videoLoss = 0;
    uint32_t motion = 0;
    int32_t sensorCount = 0;
    uint32_t sensor = 0;
    int32_t alarmCount = 0;
    uint32_t alarm = 0;
    uint32_t motionStay = 0;
    uint32_t sabotage = 0;
};

// The right panel's recorder status page: the recorder of the camera in focus and a table of 16 rows with
// video loss, motion, sensor and alarm outputs (and in one edition motion stay and sabotage). Alarm
// outputs are switched (0x517) and reset (0x518) through the parent; the status is asked for once a second
// while the panel is enabled (0x51A), and the event pop-up is switched (0x520) and proposed (0x521).
class DvrPanel : public PaintableWnd, public ISetupListener {
public:
    static constexpr uint32_t kControlId = 2312;
    static constexpr int32_t kRows = 16;
    static constexpr uint32_t kFirstAlarmButton = 288;
    static constexpr uint32_t kResetButton = 304;
    static constexpr uint32_t kReloadButton = 305;
    static constexpr uint32_t kEventPopupCheck = 513;
    // The column heads, one id per family from here.
    static constexpr uint32_t kFirstHead = 520;
    static constexpr uint32_t kRefreshTimer = 256;
    static constexpr uint32_t WM_ALARM_OUTPUT = 0x517;
    static constexpr uint32_t WM_RESET_ALARMS = 0x518;
    static constexpr uint32_t WM_REFRESH_STATUS = 0x51A;
    static constexpr uint32_t WM_EVENT_POPUP = 0x520;
    static constexpr uint32_t WM_POPUP_CAMERA = 0x521;
    enum Family { kVideoLoss, kMotion, kSensor, kAlarm, kMotionStay, kSabotage, kFamilies };

    DvrPanel();
    ~DvrPanel() override;

    void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent);
    bool isCreated() const { return _created; }

    void setDvrInfo(const DvrInfo& info);
    const DvrInfo& dvrInfo() const { return _info; }
    void applyStatus(const DvrStatus& status);

    void setMotionStaySupported(bool supported) { _motionStaySupported = supported; }
    void setEventPopupAllowed(bool allowed) { _eventPopupAllowed = allowed; }
    int32_t lastProposedCamera() const { return _lastProposed; }
    int32_t alarmCount() const { return _alarmCount; }

    DvrStatusIndicator& indicator(Family family, int32_t row) { return _indicators[family][row]; }
    ImageCheckButton* alarmButton(int32_t row) const { return _alarmButtons[row].get(); }
    ImageButton* resetButton() const { return _reset.get(); }
    ImageButton* reloadButton() const { return _reload.get(); }
    ImageCheckBox* eventPopupCheck() const { return _eventPopup.get(); }
    // The picture over a family's column; null for a family the edition does not show.
    ImageBox* columnHead(Family family) const { return _heads[family].get(); }

    void paint(CDC* dc) override;
    void onSetupChanged(int32_t groups) override;
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    // A status family of rows below the count: on or off by the bit, not present from the count on. The
    // highest newly-on row and the highest on row are noted when asked.
    void applyFamily(Family family, int32_t count, uint32_t mask, int32_t* newlyOn = nullptr,
                     int32_t* lastOn = nullptr);
    void onEnable(bool enabled);
    void onAlarmButton(int32_t row);
    bool eventPopupChecked() const;
    LRESULT sendToParent(uint32_t message, WPARAM wParam, LPARAM lParam);
    void postToParent(uint32_t message, WPARAM wParam, LPARAM lParam);
    void updateTexts();
    void destroyChildren();
    bool hasFamily(Family family) const;

    DvrInfo _info;
    std::array<std::array<DvrStatusIndicator, kRows>, kFamilies> _indicators;
    std::array<std::unique_ptr<ImageCheckButton>, kRows> _alarmButtons;
    std::unique_ptr<ImageButton> _reset;
    std::unique_ptr<ImageButton> _reload;
    std::unique_ptr<ImageCheckBox> _eventPopup;
    std::array<std::unique_ptr<ImageBox>, kFamilies> _heads;
    std::unique_ptr<platform::ui::CToolTipCtrl> _tips;
    std::vector<PaintableWnd*> _painted;
    int32_t _alarmCount = 0;
    int32_t _lastProposed = -1;
    bool _motionStaySupported = false;
    bool _eventPopupAllowed = true;
    bool _poplar = false;
    bool _created = false;
};
