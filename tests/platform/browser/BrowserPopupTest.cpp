/*
 * Runs real browsers against a scripted local HTTP server to check how pop-ups live and die. The
 * fixture holds the server, a host window and a handler that records each callback, and
 * openPopup() lets a page open a second browser. One test closes the pop-up from its own script,
 * the other shuts the whole engine down; both then read the recorded calls to check that each
 * closing went through the handler.
 */
#include <QMessageLogContext>
#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "support/http/ScriptedHttpServer.h"
#include "platform/browser/Browser.h"
#include "platform/browser/BrowserEngine.h"

using platform::browser::Browser;
using platform::browser::BrowserEngine;
using platform::ui::CRect;

namespace {
// Widens byte by byte, which is right only for ASCII text such as the addresses and scripts used
// here.
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Qt takes a plain function as message handler, which cannot capture anything, so the target list
// is reached through this pointer. While it is null, messages are dropped.
std::vector<std::string>* warnings = nullptr;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (warnings && type >= QtWarningMsg) {
        warnings->push_back(message.toStdString());
    }
}

class BrowserPopupTest : public ::testing::Test {
protected:
    std::wstring page(const std::string& path) { return wide("http://" + server.address() + path); }
    // Opens a pop-up from the main browser's page and waits until the handler has it.
    Browser* openPopup(Browser& main, const std::string& target) {
        Waiter created;
        handler.changed = [&] { created.set(); };
        // The trailing 1 makes the script's result a plain number instead of the window object
        // that window.open returns.
        main.runScript(wide("window.open('" + target + "'); 1"));
        const bool done = created.wait();
        // The callback refers to the local Waiter, so it must be removed before this function
        // returns; a later event would otherwise touch a destroyed object.
        handler.changed = {};
        // Null means that the wait failed or no pop-up was recorded, so callers check the result
        // before using it.
        return done && !handler.popups.empty() ? handler.popups.back() : nullptr;
    }

    // Browsers local to a test body are destroyed before these members, so the handler and host
    // window they were given outlive them.
    ScriptedHttpServer server;
    HostWindow host;
    RecordingHandler handler;
};
} // namespace

TEST_F(BrowserPopupTest, WindowOpenArrivesAsAPopupOfTheSameHandlerAndWindowCloseClosesIt) {
    // The replies are queued in the order the pages are requested, the main page first and then
    // the pop-up.
    server.play(HttpScript::reply(colouredPage("main", "#ffffff")));
    server.play(HttpScript::reply(colouredPage("popup", "#ffffff")));
    Browser main(&handler);
    ASSERT_TRUE(main.create(CRect(0, 0, 320, 240), &host, 1000));
    ASSERT_TRUE(loadAndWait(main, page("/main")));

    Browser* popup = openPopup(main, "http://" + server.address() + "/popup");
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(popup->isPopup());
    EXPECT_NE(main.identifier(), popup->identifier());
    EXPECT_EQ(&handler, popup->handler());
    EXPECT_TRUE(popup->widget()->isWindow());
    EXPECT_EQ(2u, BrowserEngine::browserCount());
    Waiter loaded;
    popup->setLoadFinished([&](bool) { loaded.set(); });
    ASSERT_TRUE(loaded.wait());
    EXPECT_EQ(L"popup", popup->title());

    // The number is copied now because the pop-up is gone after window.close() and its pointer
    // must not be used any more.
    const int popupId = popup->identifier();
    Waiter closed;
    handler.changed = [&] { closed.set(); };
    popup->runScript(L"window.close(); 1");
    ASSERT_TRUE(closed.wait());
    handler.changed = {};
    // Expected in this order: main created, pop-up created, pop-up asked to close, pop-up closed.
    // The main browser adds no closing calls, and one browser remains.
    ASSERT_EQ(4u, handler.calls.size());
    EXPECT_EQ("created", handler.calls[0].what);
    EXPECT_FALSE(handler.calls[0].popup);
    EXPECT_EQ("created", handler.calls[1].what);
    EXPECT_EQ("close", handler.calls[2].what);
    EXPECT_EQ(popupId, handler.calls[2].browser);
    EXPECT_EQ("closed", handler.calls[3].what);
    EXPECT_EQ(popupId, handler.calls[3].browser);
    EXPECT_EQ(1u, BrowserEngine::browserCount());
}

TEST_F(BrowserPopupTest, ShutDownClosesEveryBrowserThroughItsHandlerAndReleasesTheProfileWithoutWarnings) {
    server.play(HttpScript::reply(colouredPage("main", "#ffffff")));
    server.play(HttpScript::reply(colouredPage("popup", "#ffffff")));
    // The Browser object is owned here and outlives the engine's shutdown, so the checks below can
    // still ask it for its window, which must be gone.
    auto main = std::make_unique<Browser>(&handler);
    ASSERT_TRUE(main->create(CRect(0, 0, 320, 240), &host, 1000));
    ASSERT_TRUE(loadAndWait(*main, page("/main")));
    ASSERT_NE(nullptr, openPopup(*main, "http://" + server.address() + "/popup"));

    std::vector<std::string> seen;
    // The list is set before the handler is installed and cleared only after the previous handler
    // is back, so the handler never runs with a pointer to a list that no longer exists.
    warnings = &seen;
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    BrowserEngine::shutdown();
    qInstallMessageHandler(previous);
    warnings = nullptr;

    EXPECT_FALSE(BrowserEngine::isStarted());
    EXPECT_EQ(0u, BrowserEngine::browserCount());
    EXPECT_FALSE(main->getSafeHwnd());
    EXPECT_TRUE(handler.popups.empty());
    int closes = 0;
    for (const auto& call : handler.calls) {
        // The comparison adds 1 for each "closed" call. The expected sum of 2 stands for the main
        // browser and its pop-up, closed once each.
        closes += call.what == "closed";
    }
    EXPECT_EQ(2, closes);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(seen.empty()) << seen.front();
}
