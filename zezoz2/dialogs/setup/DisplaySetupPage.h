#pragma once

#include <cstdint>

#include "uikit/AbstractTabPage.h"

// The display tab of the settings: picture aspect and alpha blending, acceleration, overlay, drawing mode
// and hardware decoding, the language, the date and time formats with their preview, the on-screen date
// and time, the camera title size, the site tree's font size and the site addresses in the tree.
class DisplaySetupPage : public AbstractTabPage {
public:
    static constexpr uint32_t kTemplateId = 204;
    // Controls.
    static constexpr uint32_t kAspectRatioCheck = 1200;
    static constexpr uint32_t kAlphaBlendingCheck = 1201;
    static constexpr uint32_t kAccelerationCheck = 1202;
    static constexpr uint32_t kOverlayCheck = 1203;
    static constexpr uint32_t kLanguageLabel = 1204;
    static constexpr uint32_t kLanguageList = 1205;
    static constexpr uint32_t kDateTimeLabel = 1206;
    static constexpr uint32_t kDateFormatList = 1207;
    static constexpr uint32_t kTimeFormatList = 1208;
    static constexpr uint32_t kPreview = 1209;
    static constexpr uint32_t kOsdButton = 1210;
    static constexpr uint32_t kTitleSizeLabel = 1211;
    static constexpr uint32_t kTitleSizeCombo = 1212;
    static constexpr uint32_t kDrawModeList = 1213;
    static constexpr uint32_t kDrawModeLabel = 1214;
    static constexpr uint32_t kHwDecodingCheck = 1215;
    static constexpr uint32_t kTreeFontLabel = 1216;
    static constexpr uint32_t kShowAddressCheck = 1217;
    // The radio buttons of the tree font sizes 0 (small) to 2 (big).
    static constexpr uint32_t kFirstTreeFont = 1022;
    // The bit of the on-screen-display mask that shows the date and time.
    static constexpr int32_t kDateTimeBit = 0x10;

    DisplaySetupPage();

    bool saveSettings() override;
    void loadDefaults() override;
    void loadSettings() override;

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

    int32_t dateTimeFontSize() const { return _dateTimeFontSize; }
    int32_t dateTimePosition() const { return _dateTimePosition; }
    int32_t osdVisibilityMask() const { return _osdVisibilityMask; }

protected:
    bool onInitDialog() override;

private:
    void onOsd();
    void enableOverlay();
    void enableHwDecoding();
    void updatePreview();
    void selectLanguage(int32_t languageId);
    void showTreeFontSize();
    bool isChecked(uint32_t id) const;
    void setCheck(uint32_t id, bool checked);
    int32_t selection(uint32_t id) const;
    // Selects the entry; an index outside the list selects the fallback entry.
    void select(uint32_t id, int32_t index, int32_t fallback);

    int32_t _dateTimeFontSize = 12;
    int32_t _dateTimePosition = 4;
    int32_t _osdVisibilityMask = -1;
    int32_t _titleFontSize = 12;
    int32_t _treeFontSize = 0;
};
