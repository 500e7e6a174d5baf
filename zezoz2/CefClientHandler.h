#pragma once

#include <cstddef>
#include <map>
#include <mutex>

#include "platform/browser/Browser.h"
#include "platform/browser/LifeSpanHandler.h"

// The program's client of the embedded browser: it keeps the browsers made for it (the first one that is
// not a pop-up as the main browser, every other one as a pop-up), closes them in order and lets the
// engine shut down when the last one has gone. Owned by the window that hosts the main browser; its
// destruction closes the pop-ups still open. The life-span calls come on the user-interface thread.
class CefClientHandler : public platform::browser::LifeSpanHandler {
public:
    CefClientHandler() = default;
    CefClientHandler(const CefClientHandler&) = delete;
    CefClientHandler& operator=(const CefClientHandler&) = delete;
    ~CefClientHandler();

    void onAfterCreated(platform::browser::Browser& browser) override;
    bool doClose(platform::browser::Browser& browser) override;
    void onBeforeClose(platform::browser::Browser& browser) override;

    // The main browser, or null; the owner's other threads take the lock around its use.
    platform::browser::Browser* getBrowser() const;
    std::recursive_mutex& lock() const { return _lock; }

    int mainBrowserId() const;
    std::size_t browserCount() const;
    bool isClosing() const;
    std::size_t popupCount() const;

private:
    platform::browser::Browser* _mainBrowser = nullptr;
    int _mainBrowserId = 0;
    std::size_t _browserCount = 0;
    bool _closing = false;
    std::map<int, platform::browser::Browser*> _popupBrowsers;
    mutable std::recursive_mutex _lock;
};
