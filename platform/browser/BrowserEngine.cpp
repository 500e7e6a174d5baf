/*
 * Keeps the process-wide state of the web engine: the started flag, the shared profile, the
 * browsers with windows and the pop-ups it owns. prepareEnvironment runs first, start needs the
 * application object, and profile() builds the profile on first use. Browsers report their windows
 * through added and removed. shutdown asks them to close and waits in a nested event loop, which
 * removed ends when the list becomes empty, before it deletes the profile.
 */
#include "platform/browser/BrowserEngine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "basekit/DebugOutput.h"
#include "platform/browser/Browser.h"
#include "platform/browser/DownloadPrompt.h"

namespace platform::browser {
namespace {
struct EngineState {
    bool started = false;
    QWebEngineProfile* profile = nullptr;
    // Plain pointers without ownership; a pop-up with a window is listed here and owned by popups.
    std::vector<Browser*> browsers;
    std::vector<std::unique_ptr<Browser>> popups;
    // Pop-ups whose windows are gone; each is still inside its own call when it closes.
    std::vector<std::unique_ptr<Browser>> closed;
    // Points to a local loop of shutdown and is set only while that loop runs; otherwise wake does
    // nothing.
    QEventLoop* waiting = nullptr;
};

EngineState& state() {
    static EngineState engine;
    return engine;
}

// Compares whole words, so --disable-gpu-compositing does not count as --disable-gpu.
bool hasFlag(const std::string& flags, const std::string& flag) {
    std::istringstream words(flags);
    std::string word;
    while (words >> word) {
        if (word == flag) {
            return true;
        }
    }
    return false;
}

bool hasGpuDevice() {
    std::error_code error;
    // With the error code, a missing /dev/dri gives an empty walk instead of an exception, and the
    // answer is false.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        // A name such as renderD128 matches, while card0 does not.
        if (entry.path().filename().string().rfind("renderD", 0) == 0) {
            return true;
        }
    }
    return false;
}

bool helperProgramExists() {
    const QByteArray given = qgetenv("QTWEBENGINE_PROCESS_PATH");
    // A non-empty variable wins outright: if it names no executable, the Qt folder is not tried.
    const QString path = given.isEmpty()
                             ? QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess")
                             : QString::fromLocal8Bit(given);
    return QFileInfo(path).isExecutable();
}

void wake() {
    if (state().waiting) {
        state().waiting->quit();
    }
}
} // namespace

std::string BrowserEngine::chromiumFlags(const std::string& given, bool root, bool gpuDevice,
                                         const std::string& platformName) {
    std::string flags = given;
    // Adds a flag only when it is absent. Given --no-sandbox, running as root and without a GPU,
    // the result is --no-sandbox --disable-gpu.
    const auto add = [&flags](const std::string& flag) {
        if (!hasFlag(flags, flag)) {
            flags += (flags.empty() ? "" : " ") + flag;
        }
    };
    if (root) {
        add("--no-sandbox");
    }
    if (!gpuDevice || platformName == "offscreen") {
        add("--disable-gpu");
    }
    return flags;
}

std::string BrowserEngine::platformName(const std::string& variable, const std::string& fallback) {
    // From xcb:option;wayland this takes xcb. An empty value, or one that starts with a separator,
    // leaves an empty name and selects the fall-back.
    const std::string name = variable.substr(0, variable.find_first_of(":;"));
    return name.empty() ? fallback : name;
}

void BrowserEngine::prepareEnvironment(const std::string& fallbackPlatform) {
    const char* given = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string flags = chromiumFlags(given ? given : "", geteuid() == 0, hasGpuDevice(),
                                            platformName(platform ? platform : "", fallbackPlatform));
    // Overwriting loses nothing, since the flags already begin with the given ones.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
    setenv("force_s3tc_enable", "true", 1);
}

bool BrowserEngine::start() {
    EngineState& engine = state();
    if (engine.started) {
        return true;
    }
    // A failure leaves started false, so a later call checks again.
    if (!QCoreApplication::instance() || !helperProgramExists()) {
        debugPrintln("The browser engine cannot start: no application object or no helper program");
        return false;
    }
    engine.started = true;
    return true;
}

bool BrowserEngine::isStarted() { return state().started; }

void BrowserEngine::shutdown() {
    EngineState& engine = state();
    if (!engine.started) {
        return;
    }
    // Walks a copy, because close() can erase entries through removed(). The lookup skips a
    // browser that an earlier close took away, whose pointer may be dead.
    for (Browser* browser : std::vector<Browser*>(engine.browsers)) {
        if (std::find(engine.browsers.begin(), engine.browsers.end(), browser) != engine.browsers.end()) {
            browser->close();
        }
    }
    // quitMessageLoop can end the wait while browsers remain, so the list is tested again and a
    // new loop is entered.
    while (!engine.browsers.empty()) {
        QEventLoop loop;
        engine.waiting = &loop;
        loop.exec();
        engine.waiting = nullptr;
    }
    // The pop-ups go before the profile, because a Qt profile has to outlive the pages that use
    // it.
    engine.popups.clear();
    engine.closed.clear();
    delete engine.profile;
    engine.profile = nullptr;
    engine.started = false;
    // Keeps an explicit shutdown from running again at exit; profile() registers it anew if the
    // engine is used later.
    qRemovePostRoutine(&BrowserEngine::shutdown);
}

void BrowserEngine::quitMessageLoop() { wake(); }

QWebEngineProfile* BrowserEngine::profile() {
    EngineState& engine = state();
    if (!engine.profile && start()) {
        // The engine itself starts with the first profile. One without a storage name keeps everything in
        // memory.
        engine.profile = new QWebEngineProfile();
        engine.profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        engine.profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        QObject::connect(engine.profile, &QWebEngineProfile::downloadRequested, engine.profile,
                         &promptForDownload);
        // Registered after the engine's own clean-up, so it runs before it.
        qAddPostRoutine(&BrowserEngine::shutdown);
    }
    return engine.profile;
}

std::size_t BrowserEngine::browserCount() { return state().browsers.size(); }

void BrowserEngine::added(Browser& browser) {
    state().closed.clear();
    state().browsers.push_back(&browser);
}

void BrowserEngine::removed(Browser& browser) {
    EngineState& engine = state();
    engine.browsers.erase(std::remove(engine.browsers.begin(), engine.browsers.end(), &browser),
                          engine.browsers.end());
    const auto popup = std::find_if(engine.popups.begin(), engine.popups.end(),
                                    [&browser](const auto& kept) { return kept.get() == &browser; });
    // A browser owned elsewhere is not found here. A pop-up changes lists instead of being
    // destroyed, because this call comes from its own windowProc.
    if (popup != engine.popups.end()) {
        engine.closed.push_back(std::move(*popup));
        engine.popups.erase(popup);
    }
    if (engine.browsers.empty()) {
        wake();
    }
}

Browser& BrowserEngine::adoptPopup(std::unique_ptr<Browser> popup) {
    state().popups.push_back(std::move(popup));
    // The vector holds pointers, so its growth does not move the browser and the reference stays
    // valid as more pop-ups arrive.
    return *state().popups.back();
}

} // namespace platform::browser
