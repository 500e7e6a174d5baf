#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BrowserTestSupport.h"
#include "support/TempDir.h"
#include "support/http/ScriptedHttpServer.h"
#include "platform/browser/Browser.h"
#include "platform/browser/BrowserEngine.h"

using platform::browser::Browser;
using platform::browser::BrowserEngine;
using platform::ui::CRect;

namespace {
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class BrowserViewTest : public ::testing::Test {
protected:
    std::wstring page(const std::string& path = "/") { return wide("http://" + server.address() + path); }

    ScriptedHttpServer server;
    HostWindow host;
};
} // namespace

TEST_F(BrowserViewTest, ShowsAPageOnLoopbackAsAChildWindowWithItsTitleAndColour) {
    server.play(HttpScript::reply(colouredPage("Recorder setup", "#00ff00")));
    Browser browser;
    ASSERT_TRUE(browser.create(CRect(10, 20, 330, 260), &host, 1000));
    EXPECT_EQ(&host, browser.getParent());
    EXPECT_EQ(CRect(10, 20, 330, 260), host.childRect(browser));

    ASSERT_TRUE(loadAndWait(browser, page("/setup")));
    EXPECT_EQ(L"Recorder setup", browser.title());
    EXPECT_EQ(QVariant(QString("Recorder setup 2")), scriptResult(browser, L"document.title + ' ' + (1 + 1)"));
    ASSERT_EQ(1u, server.requests().size());
    EXPECT_EQ(0u, server.requests()[0].rfind("GET /setup HTTP/1.1\r\n", 0));

    browser.moveWindow(CRect(0, 0, 200, 100));
    EXPECT_EQ(CRect(0, 0, 200, 100), host.childRect(browser));
    // The page's own picture, once a frame of its new size is drawn.
    EXPECT_EQ(QVariant(200), scriptResult(browser, L"window.innerWidth"));
    const QImage picture = pictureWhen(browser, [](const QImage& shown) {
        return shown.size() == QSize(200, 100) && (shown.pixel(100, 50) | 0xff000000) == qRgb(0, 255, 0);
    });
    std::filesystem::create_directories(DVR_TEST_PNG_DIR);
    picture.save(DVR_TEST_PNG_DIR "/page.png");
    ASSERT_EQ(QSize(200, 100), picture.size());
    EXPECT_EQ(qRgb(0, 255, 0), picture.pixel(100, 50) | 0xff000000);
}

TEST_F(BrowserViewTest, AnAddressThatIsNotOnTheWebIsNotLoaded) {
    Browser browser;
    ASSERT_TRUE(browser.create(CRect(0, 0, 320, 240), &host, 1000));
    for (const wchar_t* address : {L"file:///etc/hostname", L"javascript:document.title='x'", L"setup.html", L""}) {
        EXPECT_FALSE(browser.loadUrl(address));
    }
    EXPECT_EQ(0u, server.requests().size());
}

TEST_F(BrowserViewTest, LinksAndRedirectsToLocalFilesAreRefusedInsideThePage) {
    TempDir folder;
    const std::string secret = folder.path() + "/secret.html";
    std::ofstream(secret) << colouredPage("secret", "#ff0000");
    const std::string link = "<a id=\"local\" href=\"file://" + secret + "\">local</a>";
    server.play(HttpScript::reply(colouredPage("start", "#ffffff", link)));
    server.play(HttpScript::raw("HTTP/1.0 302 Found\r\nLocation: file://" + secret + "\r\nContent-Length: 0\r\n\r\n"));
    server.play(HttpScript::reply(colouredPage("after", "#ffffff")));
    Browser browser;
    ASSERT_TRUE(browser.create(CRect(0, 0, 320, 240), &host, 1000));
    ASSERT_TRUE(loadAndWait(browser, page("/start")));

    Waiter loaded;
    std::vector<bool> results;
    browser.setLoadFinished([&](bool ok) {
        results.push_back(ok);
        loaded.set();
    });
    // The link, then a script's own move, then a redirect: none leaves the web.
    scriptResult(browser, L"document.getElementById('local').click(); 1");
    scriptResult(browser, wide("location.href = 'file://" + secret + "'; 1"));
    EXPECT_TRUE(browser.loadUrl(page("/redirect")));
    ASSERT_TRUE(loaded.wait());
    EXPECT_NE(L"secret", browser.title());
    EXPECT_EQ(0u, browser.url().rfind(page("/"), 0)) << std::string(browser.url().begin(), browser.url().end());
    // The page still answers and goes on to the web.
    ASSERT_TRUE(loadAndWait(browser, page("/after")));
    EXPECT_EQ(L"after", browser.title());
    EXPECT_EQ(3u, server.requests().size());
}

TEST_F(BrowserViewTest, ALocalPageOfTheViewShowsAndRunsScripts) {
    TempDir folder;
    const std::string file = folder.path() + "/map.html";
    std::ofstream(file) << colouredPage("map", "#0000ff", "<script>function where(){return 'here';}</script>");
    Browser browser;
    ASSERT_TRUE(browser.create(CRect(0, 0, 320, 240), &host, 1000));
    Waiter loaded;
    bool ok = false;
    browser.setLoadFinished([&](bool result) {
        ok = result;
        loaded.set();
    });
    ASSERT_TRUE(browser.loadFile(file));
    ASSERT_TRUE(loaded.wait());
    EXPECT_TRUE(ok);
    EXPECT_EQ(L"map", browser.title());
    EXPECT_EQ(QVariant(QString("here")), scriptResult(browser, L"where()"));
    EXPECT_FALSE(browser.loadFile(folder.path() + "/missing.html"));
}

TEST_F(BrowserViewTest, ALocalPageLeadsOnlyToTheWeb) {
    TempDir folder;
    const std::string other = folder.path() + "/other.html";
    std::ofstream(other) << colouredPage("other", "#ff0000");
    const std::string file = folder.path() + "/map.html";
    std::ofstream(file) << colouredPage("map", "#ffffff", "<a id=\"other\" href=\"other.html\">other</a>");
    server.play(HttpScript::reply(colouredPage("tiles", "#ffffff")));
    Browser browser;
    ASSERT_TRUE(browser.create(CRect(0, 0, 320, 240), &host, 1000));
    Waiter loaded;
    std::vector<std::pair<bool, std::wstring>> loads;
    browser.setLoadFinished([&](bool ok) {
        loads.emplace_back(ok, browser.url());
        loaded.set();
    });
    ASSERT_TRUE(browser.loadFile(file));
    ASSERT_TRUE(loaded.wait());
    loaded.reset();
    // Another local file is refused; a web page is not.
    scriptResult(browser, L"document.getElementById('other').click(); 1");
    ASSERT_TRUE(loaded.wait());
    loaded.reset();
    scriptResult(browser, wide("location.href = 'http://" + server.address() + "/tiles'; 1"));
    ASSERT_TRUE(loaded.wait());
    ASSERT_EQ(3u, loads.size());
    EXPECT_FALSE(loads[1].first);
    EXPECT_EQ(std::wstring::npos, loads[1].second.find(L"other.html"));
    EXPECT_TRUE(loads[2].first);
    EXPECT_EQ(L"tiles", browser.title());
}
