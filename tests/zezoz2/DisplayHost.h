#pragma once

#include "uikit/AbstractSetupDialog.h"
#include "zezoz2/DisplaySetupPage.h"

// The display page in a dialog of its own, as the settings dialog holds it: OK saves the page and closes.
class DisplayHost : public AbstractSetupDialog {
public:
    explicit DisplayHost(platform::ui::CWnd* parent = nullptr);
    DisplaySetupPage page;

protected:
    bool onInitDialog() override;
    void onOK() override;
};
