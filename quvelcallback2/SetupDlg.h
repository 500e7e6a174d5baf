#pragma once

#include <cstdint>

#include "uikit/AbstractSetupDialog.h"

// The notification program's own settings: the UDP port of the event receiver (1500 to 32000) and
// whether the program starts when the user logs on. The caller sets both, runs the dialog and reads them
// back after IDOK.
class SetupDlg : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 135;
    static constexpr int32_t kMinPort = 1500;
    static constexpr int32_t kMaxPort = 32000;
    // Controls.
    static constexpr uint32_t kPortLabel = 1033;
    static constexpr uint32_t kPortEdit = 1022;
    static constexpr uint32_t kAutoRunCheck = 1001;

    explicit SetupDlg(platform::ui::CWnd* parent = nullptr);

    int32_t port = 0;
    bool autoRunnable = false;

protected:
    bool onInitDialog() override;
    void onOK() override;
};
