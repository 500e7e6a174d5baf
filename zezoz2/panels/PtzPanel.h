#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appdata/ISetupListener.h"
#include "basekit/thread/Mutex.h"
#include "uikit/PaintableWnd.h"
#include "zezoz2/LiveSiteInfo.h"
#include "zezoz2/panels/PtzButton.h"

class PopupMenu;
namespace platform::ui {
class CToolTipCtrl;
}

// The right panel's PTZ page: the camera in focus, the move, zoom, focus and iris buttons, the automatic
// functions and menu of two editions, and the preset buttons. Every button becomes message 0x516 to the
// parent (command in the low word, argument or preset index in the high word); the labels of presets 1 to
// 16 come through message 0x519.
class PtzPanel : public PaintableWnd, public ISetupListener {
public:
    static constexpr uint32_t kControlId = 2311;
    static constexpr uint32_t kFirstButton = 288;
    static constexpr int32_t kButtonCount = 23;
    static constexpr uint32_t kSetPresetButton = 302;
    static constexpr uint32_t kMovePresetButton = 303;
    static constexpr uint32_t WM_PTZ_COMMAND = 0x516;
    static constexpr uint32_t WM_PRESET_LABELS = 0x519;
    static constexpr int32_t kLabelCount = 16;
    static constexpr uint16_t kSetPreset = 14;
    static constexpr uint16_t kMovePreset = 15;
    // The menu item that asks for a preset above 16.
    static constexpr int32_t kMorePresets = 16;
    static constexpr uint32_t kContinue = 0x10000;
    static constexpr uint32_t kStop = 0x20000;
    static constexpr int32_t kRepeatInterval = 200;

    PtzPanel();
    ~PtzPanel() override;

    void create(int32_t x, int32_t y, int32_t width, int32_t height, CWnd* parent);
    bool isCreated() const { return _created; }

    void setSiteInfo(const LiveSiteInfo& info);
    const LiveSiteInfo& siteInfo() const { return _info; }
    void clearSiteInfo();
    // True when the user may move the camera and its PTZ is available.
    void setPtzEnabled(bool enabled);

    void setPresetLabels(const std::vector<std::wstring>& labels);
    std::vector<std::wstring> presetLabels() const;
    // "%d.%s" for each label; "..." (kMorePresets) when moving, in the editions that reach presets 17 to 255.
    void fillPresetMenu(PopupMenu& menu, bool forSetting);

    // The button of an id, when its edition gave it a window.
    PtzButton* button(uint32_t id) const;
    // The command of a button index 0 to 22.
    static uint16_t ptzCommandOfButton(int32_t index);
    // The place of a button index in an edition; none when the edition has no such button.
    static std::optional<CPoint> buttonPlace(int32_t index, int32_t edition);

    void paint(CDC* dc) override;
    void onSetupChanged(int32_t groups) override;
    LRESULT windowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void createButtons();
    void destroyButtons();
    void onButton(uint32_t id, uint16_t code);
    void setPreset();
    void moveToPreset();
    int32_t choosePreset(uint32_t buttonId, bool forSetting);
    int32_t presetMenuMinimumWidth() const;
    LRESULT sendToParent(uint32_t message, WPARAM wParam, LPARAM lParam);
    void updateTips();

    std::array<std::unique_ptr<PtzButton>, kButtonCount> _buttons;
    LiveSiteInfo _info;
    mutable Mutex _labelMutex;
    std::vector<std::wstring> _labels;
    std::unique_ptr<platform::ui::CToolTipCtrl> _tips;
    LnfAttributes _menuAttributes;
    bool _created = false;
};
