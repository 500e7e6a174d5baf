#pragma once

#include <cstdint>
#include <string>

#include "uikit/AbstractTabPage.h"

// The system tab of the settings: the product and its version, automatic reconnection of remote live, what
// starts on a secondary monitor and how long event pop-ups stay.
class SystemSetupPage : public AbstractTabPage {
public:
    static constexpr uint32_t kTemplateId = 203;
    static constexpr uint32_t kProductLabel = 1100;
    static constexpr uint32_t kProductEdit = 1101;
    static constexpr uint32_t kVersionLabel = 1102;
    static constexpr uint32_t kVersionEdit = 1103;
    static constexpr uint32_t kReconnectCheck = 1104;
    static constexpr uint32_t kMonitorLabel = 1105;
    static constexpr uint32_t kMonitorList = 1106;
    static constexpr uint32_t kDurationLabel = 1107;
    static constexpr uint32_t kDurationEdit = 1108;
    static constexpr uint32_t kRangeLabel = 1109;
    static constexpr uint32_t kSecondsLabel = 1306;

    SystemSetupPage();

    bool saveSettings() override;
    void loadDefaults() override;
    void loadSettings() override;

    // "major.minor.build.revision" of the program file's version and the control's stored revision.
    static std::wstring versionText();

protected:
    bool onInitDialog() override;

private:
    bool isReconnectChecked() const;
    void setReconnect(bool checked);
    void selectMonitor(int32_t index);
};
