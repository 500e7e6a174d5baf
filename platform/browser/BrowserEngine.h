#pragma once

#include <cstddef>
#include <memory>
#include <string>

class QWebEngineProfile;

namespace platform::browser {

class Browser;

// The process's browser engine (Qt WebEngine). The program links the engine at load time, so the engine's
// own start-up runs before any application object exists; start needs the application object.
// Every browser shares one off-the-record profile: nothing a page does is written to disk.
// Used on the user-interface thread only.
class BrowserEngine {
public:
    // The engine's flags: the given ones, then --no-sandbox when the process runs as root, and
    // --disable-gpu without a GPU device or under the offscreen platform.
    static std::string chromiumFlags(const std::string& given, bool root, bool gpuDevice,
                                     const std::string& platformName);

    // The platform plug-in the application object will take: the first name QT_QPA_PLATFORM gives (its
    // options and fall-backs cut off), the fall-back when it gives none.
    static std::string platformName(const std::string& variable, const std::string& fallback);
    // Puts the flags into the environment, where the engine reads them when it starts, for the platform of
    // QT_QPA_PLATFORM (the fall-back without it), and the variable the engine sets itself as it starts
    // (force_s3tc_enable), whose later write then replaces a value in place instead of growing the
    // environment. Called at the program's start, before its application object and any thread: nothing
    // guards the environment from a reader on another thread.
    static void prepareEnvironment(const std::string& fallbackPlatform);
    // False when the engine's helper program is missing or there is no application object. The engine
    // itself starts with the first browser. Starting again does nothing.
    static bool start();
    static bool isStarted();
    // Closes every browser through its handler, waits until the last is gone, then releases the profile.
    // Also runs when the application object goes.
    static void shutdown();
    // A handler whose last browser has closed: lets a waiting shut-down finish.
    static void quitMessageLoop();

    // Starts the engine when needed; null when it cannot start.
    static QWebEngineProfile* profile();
    // Browsers whose windows exist.
    static std::size_t browserCount();

private:
    friend class Browser;
    static void added(Browser& browser);
    static void removed(Browser& browser);
    // Pop-ups belong to the engine; each goes after its window, with the next browser made or the shut-down.
    static Browser& adoptPopup(std::unique_ptr<Browser> popup);
};

} // namespace platform::browser
