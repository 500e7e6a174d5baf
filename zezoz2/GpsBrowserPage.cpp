/*
 * Wraps a browser control as the map page, holding back a script until the page has loaded.
 * Failures are only logged, and a failed creation gives null.
 */
#include "zezoz2/GpsBrowserPage.h"

#include "basekit/DebugOutput.h"

std::unique_ptr<GpsMapPage> GpsBrowserPage::make(platform::ui::CWnd& panel, const platform::gfx::CRect& place) {
    auto page = std::make_unique<GpsBrowserPage>();
    if (!page->_browser.create(place, &panel, kBrowserId)) {
        debugPrintln("GpsPanel: no browser for the map page");
        return nullptr;
    }
    // The callback keeps a plain pointer, which stays valid when the unique_ptr is handed on.
    GpsBrowserPage* made = page.get();
    page->_browser.setLoadFinished([made](bool ok) {
        if (ok && !made->_loadedScript.empty()) {
            made->_browser.runScript(made->_loadedScript);
        }
    });
    return page;
}

void GpsBrowserPage::load(const std::string& path, const std::wstring& loadedScript) {
    // Stored before loading starts, so the finished callback finds the new script.
    _loadedScript = loadedScript;
    if (!_browser.loadFile(path)) {
        debugPrintln("GpsPanel: the map page %s cannot be loaded", path.c_str());
    }
}

void GpsBrowserPage::runScript(const std::wstring& script) {
    _browser.runScript(script);
}

void GpsBrowserPage::place(const platform::gfx::CRect& rect) {
    _browser.moveWindow(rect);
}
