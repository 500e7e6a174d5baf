/*
 * Tracks the browsers that the engine reports as created and closed, and ends the message loop
 * when the count of open ones returns to zero. Creation files a browser as main or pop-up, doClose
 * destroys its window, and onBeforeClose drops the pointer. The recursive lock guards all of this
 * state.
 */
#include "zezoz2/CefClientHandler.h"

#include "platform/browser/BrowserEngine.h"

using platform::browser::Browser;

CefClientHandler::~CefClientHandler() {
    std::map<int, Browser*> popups;
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        // The loop works on a copy, so an onBeforeClose that erases entries while windows are
        // destroyed cannot invalidate its iterator, and the lock is not held across doClose.
        popups = _popupBrowsers;
    }
    for (const auto& [id, popup] : popups) {
        doClose(*popup);
    }
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _popupBrowsers.clear();
    _mainBrowser = nullptr;
}

void CefClientHandler::onAfterCreated(Browser& browser) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (_mainBrowser || browser.isPopup()) {
        _popupBrowsers[browser.identifier()] = &browser;
    } else {
        _mainBrowser = &browser;
        _mainBrowserId = browser.identifier();
    }
    ++_browserCount;
}

bool CefClientHandler::doClose(Browser& browser) {
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (&browser == _mainBrowser) {
            _closing = true;
        }
    }
    // The host's window goes with the browser's own.
    browser.destroyWindow();
    return true;
}

void CefClientHandler::onBeforeClose(Browser& browser) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (&browser == _mainBrowser) {
        // _mainBrowserId keeps its value, so the ID can still be asked for after the main browser
        // has gone.
        _mainBrowser = nullptr;
    } else {
        _popupBrowsers.erase(browser.identifier());
    }
    // The test for zero keeps the unsigned count from wrapping on an unmatched close. With a main
    // browser and one pop-up open, the first close leaves 1 and the second quits the loop.
    if (_browserCount > 0 && --_browserCount == 0) {
        platform::browser::BrowserEngine::quitMessageLoop();
    }
}

Browser* CefClientHandler::getBrowser() const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return _mainBrowser;
}

int CefClientHandler::mainBrowserId() const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return _mainBrowserId;
}

std::size_t CefClientHandler::browserCount() const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return _browserCount;
}

bool CefClientHandler::isClosing() const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return _closing;
}

std::size_t CefClientHandler::popupCount() const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return _popupBrowsers.size();
}
