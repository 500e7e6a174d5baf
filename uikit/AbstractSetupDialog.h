#pragma once

#include <cstdint>

#include "platform/ui/Dialog.h"
#include "platform/ui/TabCtrl.h"

// The multi-page dialogs: a tab control over the dialog down to the anchor control (the first button of
// the bottom row), with the pages laid over it by the derived dialog.
class AbstractSetupDialog : public platform::ui::CDialog {
public:
    // The margin between the tab control and the dialog's edges and the anchor.
    static constexpr int32_t kMargin = 6;
    // As the anchor: a dialog of one page, without the tab control.
    static constexpr int32_t kNoTab = -1;

    AbstractSetupDialog(uint32_t templateId, int32_t anchorId, platform::ui::CWnd* parent = nullptr);
    ~AbstractSetupDialog() override;

    // WM_SIZE keeps the tab control's size once it exists.
    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

    platform::ui::CTabCtrl& getTab() { return _tab; }
    bool isInitialized() const { return _initialized != 0; }

protected:
    // Creates the tab control (identifier 0) and turns on the tab background.
    bool onInitDialog() override;

private:
    // The top of the anchor in client coordinates; the client's bottom when the dialog has no anchor.
    int32_t anchorTop() const;

    platform::ui::CTabCtrl _tab;
    int32_t _anchorId;
    int32_t _initialized = 0;
};
