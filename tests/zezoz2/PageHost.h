#pragma once

#include <cstdint>
#include <string>

#include "uikit/AbstractSetupDialog.h"
#include "uikit/AbstractTabPage.h"

// A settings page in a dialog of its own, as the settings dialog holds it: OK saves the page and closes.
class PageHost : public AbstractSetupDialog {
public:
    PageHost(AbstractTabPage& page, uint32_t pageTemplate, std::wstring caption, platform::ui::CWnd* parent = nullptr);

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    AbstractTabPage& _page;
    uint32_t _pageTemplate;
    std::wstring _caption;
};
