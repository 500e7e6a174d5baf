// The browser client handler over real browser views: the main browser, the pop-ups, the count and the
// closing flag.
#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "platform/browser/BrowserEngine.h"
#include "support/http/ScriptedHttpServer.h"
#include "zezoz2/CefClientHandler.h"

using platform::browser::Browser;
using platform::browser::BrowserEngine;
using platform::ui::CRect;

namespace {
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class CefClientHandlerTest : public ::testing::Test {
protected:
    HostWindow host;
};
} // namespace

TEST_F(CefClientHandlerTest, TheFirstBrowserIsTheMainOneAndASecondOneIsKeptAsAPopup) {
    CefClientHandler handler;
    EXPECT_EQ(nullptr, handler.getBrowser());
    Browser first(&handler);
    Browser second(&handler);
    ASSERT_TRUE(first.create(CRect(0, 0, 100, 100), &host, 1));
    ASSERT_TRUE(second.create(CRect(100, 0, 200, 100), &host, 2));
    EXPECT_FALSE(second.isPopup());
    EXPECT_EQ(&first, handler.getBrowser());
    EXPECT_EQ(first.identifier(), handler.mainBrowserId());
    EXPECT_EQ(1u, handler.popupCount());
    EXPECT_EQ(2u, handler.browserCount());

    // The second one closes as a pop-up; the main browser stays.
    second.close();
    EXPECT_FALSE(second.getSafeHwnd());
    EXPECT_EQ(0u, handler.popupCount());
    EXPECT_EQ(&first, handler.getBrowser());
    EXPECT_FALSE(handler.isClosing());

    first.close();
    EXPECT_FALSE(first.getSafeHwnd());
    EXPECT_TRUE(handler.isClosing());
    EXPECT_EQ(nullptr, handler.getBrowser());
    EXPECT_EQ(0u, handler.browserCount());
    // Closing again does nothing.
    first.close();
    EXPECT_EQ(0u, handler.browserCount());
}

TEST_F(CefClientHandlerTest, APagesWindowOpenIsKeptAsAPopupAndTheHandlerClosesItWhenItGoes) {
    ScriptedHttpServer server;
    server.play(HttpScript::reply(colouredPage("main", "#ffffff")));
    server.play(HttpScript::reply(colouredPage("popup", "#ffffff")));
    auto handler = std::make_unique<CefClientHandler>();
    Browser main(handler.get());
    ASSERT_TRUE(main.create(CRect(0, 0, 320, 240), &host, 1));
    ASSERT_TRUE(loadAndWait(main, wide("http://" + server.address() + "/")));

    // The pop-up's window comes with the page's call and shows.
    Waiter opened;
    WindowAnswerer answerer([&](QWidget* window) {
        auto* popup = dynamic_cast<Browser*>(platform::ui::CWnd::fromWidget(window));
        if (popup && popup->isPopup()) {
            opened.set();
        }
        return popup != nullptr;
    });
    main.runScript(wide("window.open('http://" + server.address() + "/popup'); 1"));
    ASSERT_TRUE(opened.wait());
    ASSERT_EQ(1u, handler->popupCount());
    EXPECT_EQ(2u, handler->browserCount());
    EXPECT_EQ(&main, handler->getBrowser());

    // Releasing the handler closes the pop-up it still keeps.
    main.destroyWindow();
    EXPECT_EQ(1u, handler->browserCount());
    handler.reset();
    EXPECT_EQ(0u, BrowserEngine::browserCount());
}
