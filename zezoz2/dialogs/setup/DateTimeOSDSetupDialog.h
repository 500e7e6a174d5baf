#pragma once

#include <cstdint>

#include "uikit/AbstractSetupDialog.h"

// The size and the position of the date and time drawn on the pictures, or their hiding. The caller sets
// the three values, runs the dialog and reads them back after IDOK; Cancel leaves them as they were.
class DateTimeOSDSetupDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 228;
    // Controls.
    static constexpr uint32_t kSizeLabel = 3100;
    static constexpr uint32_t kSizeCombo = 3101;
    static constexpr uint32_t kPositionLabel = 3102;
    // The radio buttons of the positions 0 (top left) to 5 (bottom right).
    static constexpr uint32_t kFirstPosition = 3103;
    static constexpr uint32_t kHideCheck = 3109;

    explicit DateTimeOSDSetupDialog(platform::ui::CWnd* parent = nullptr);

    int32_t fontSize = 12;
    int32_t position = 4;
    bool hide = false;

protected:
    bool onInitDialog() override;
    void onOK() override;
};
