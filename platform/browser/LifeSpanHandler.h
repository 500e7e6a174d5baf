#pragma once

namespace platform::browser {

class Browser;

// What the owner of browsers is told of their life, on the user-interface thread.
class LifeSpanHandler {
public:
    // The browser's window exists: a child window made by its owner, or a pop-up a page opened.
    virtual void onAfterCreated(Browser& browser) = 0;
    // The browser is asked to close (by its page, its window or the engine's shut-down). True when the
    // handler has done the closing itself; false lets the browser destroy its own window.
    virtual bool doClose(Browser& browser) = 0;
    // The browser's window is gone; the last call for it.
    virtual void onBeforeClose(Browser& browser) = 0;

protected:
    ~LifeSpanHandler() = default;
};

} // namespace platform::browser
