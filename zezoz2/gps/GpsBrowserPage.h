#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/browser/Browser.h"
#include "zezoz2/CefClientHandler.h"
#include "zezoz2/gps/GpsMapPage.h"

// The GPS panel's map page in the program's embedded browser. Scripts given while a page loads wait for
// its end (the page's functions exist only then) and run after the page's own script.
class GpsBrowserPage : public GpsMapPage {
public:
    static constexpr uint32_t kBrowserId = 1;

    GpsBrowserPage() : _browser(&_handler) {}

    // The page as a child of the panel; null when the browser cannot be made.
    static std::unique_ptr<GpsMapPage> make(platform::ui::CWnd& panel, const platform::gfx::CRect& place);

    void load(const std::string& path, const std::wstring& loadedScript) override;
    void runScript(const std::wstring& script) override;
    void place(const platform::gfx::CRect& rect) override;
    platform::browser::Browser& browser() { return _browser; }

private:
    void loaded(bool ok);

    // The page's browser and the pop-ups its page opens.
    CefClientHandler _handler;
    platform::browser::Browser _browser;
    std::wstring _loadedScript;
    bool _loading = false;
    std::vector<std::wstring> _waiting;
};
