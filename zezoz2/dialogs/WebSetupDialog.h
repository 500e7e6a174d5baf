#pragma once

#include <string>

#include "platform/ui/Dialog.h"
#include "zezoz2/CWebBrowser.h"
#include "zezoz2/CefClientHandler.h"

// The recorder's web setup page in a dialog of its own, run modally for one page; the caller ends the
// setup connection once it has closed. The page's pop-ups close with the dialog.
class WebSetupDialog : public platform::ui::CDialog {
public:
    static constexpr uint32_t kTemplateId = 101;
    static constexpr uint32_t kBrowserId = 1000;
    static constexpr int32_t kWidth = 1100;
    static constexpr int32_t kHeight = 900;

    explicit WebSetupDialog(platform::ui::CWnd* owner = nullptr);
    ~WebSetupDialog() override;

    void setAddress(const std::wstring& address) { _address = address; }
    // Centred on this window instead of the owner.
    void setCentringWindow(platform::ui::CWnd* window) { _centringWindow = window; }

    CWebBrowser& browser() { return _browser; }
    CefClientHandler& clientHandler() { return _handler; }

    platform::ui::LRESULT windowProc(uint32_t message, platform::ui::WPARAM wParam,
                                     platform::ui::LPARAM lParam) override;

protected:
    bool onInitDialog() override;

private:
    // Before the browser: the pop-ups it keeps close after the browser's own window.
    CefClientHandler _handler;
    CWebBrowser _browser;
    platform::ui::CWnd* _centringWindow = nullptr;
    std::wstring _address;
};
