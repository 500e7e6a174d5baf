#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/ui/TabCtrl.h"
#include "uikit/AbstractSetupDialog.h"
#include "uikit/AbstractTabPage.h"

// The hidden maintenance window: the "System" page (product, version, operating system) and the
// "Debug Log" page. Nothing in it can be changed.
class DebugDialog : public AbstractSetupDialog {
public:
    static constexpr uint32_t kTemplateId = 224;
    static constexpr uint32_t kTab = 1010;
    static constexpr uint32_t kPageFrame = 1011;

    explicit DebugDialog(platform::ui::CWnd* parent = nullptr);
    ~DebugDialog() override;

    platform::ui::CTabCtrl& tab() { return _tab; }
    // The page of a tab; null for another index.
    AbstractTabPage* page(int32_t index) const;
    // Shows the page of the tab and hides the other; another index changes nothing.
    void showPage(int32_t index);

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;

private:
    platform::ui::CTabCtrl _tab;
    std::map<int32_t, std::unique_ptr<AbstractTabPage>> _pages;
};
