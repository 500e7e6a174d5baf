/*
 * Shows a local map page in an embedded browser and holds scripts back while it loads. load()
 * starts the page, runScript() queues meanwhile, and loaded(), called when loading ends, runs the
 * page's own script and then the queue in order, or drops the queue on failure.
 */
#include "zezoz2/gps/GpsBrowserPage.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <utility>

#include "basekit/DebugOutput.h"

std::unique_ptr<GpsMapPage> GpsBrowserPage::make(platform::ui::CWnd& panel,
                                                 const platform::gfx::CRect& place) {
    auto page = std::make_unique<GpsBrowserPage>();
    if (!page->_browser.create(place, &panel, kBrowserId)) {
        debugPrintln("GpsPanel: no browser for the map page");
        return nullptr;
    }
    // The page is a file of the program; its tiles come from the map service.
    page->_browser.page()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                                    true);
    // The raw pointer stays valid when the unique_ptr is handed on, and the browser given the
    // callback is a member of the same object.
    GpsBrowserPage* made = page.get();
    page->_browser.setLoadFinished([made](bool ok) { made->loaded(ok); });
    return page;
}

void GpsBrowserPage::load(const std::string& path, const std::wstring& loadedScript) {
    // Stored before the load starts, because loaded() reads it at the end.
    _loadedScript = loadedScript;
    _loading = _browser.loadFile(path);
    if (!_loading) {
        debugPrintln("GpsPanel: the map page %s cannot be loaded", path.c_str());
    }
}

void GpsBrowserPage::loaded(bool ok) {
    _loading = false;
    if (!ok) {
        debugPrintln("GpsPanel: the map page did not load");
        _waiting.clear();
        return;
    }
    if (!_loadedScript.empty()) {
        _browser.runScript(_loadedScript);
    }
    // The exchange empties the member first, so no script stays queued for a later load.
    for (const std::wstring& script : std::exchange(_waiting, {})) {
        _browser.runScript(script);
    }
}

void GpsBrowserPage::runScript(const std::wstring& script) {
    if (_loading) {
        _waiting.push_back(script);
    } else {
        _browser.runScript(script);
    }
}

void GpsBrowserPage::place(const platform::gfx::CRect& rect) {
    _browser.moveWindow(rect);
}
