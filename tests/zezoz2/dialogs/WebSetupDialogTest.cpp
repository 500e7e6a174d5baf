// The web setup dialog: the recorder's page at 1100 x 900 over a page served on loopback, its pop-ups and
// its login prompt, in English and Korean.
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>

#include "BrowserTestSupport.h"
#include "lnf/LanguageIdentifier.h"
#include "platform/browser/BrowserEngine.h"
#include "platform/browser/LoginPrompt.h"
#include "platform/sys/CodePage.h"
#include "support/http/ScriptedHttpServer.h"
#include "zezoz2/dialogs/WebSetupDialog.h"

using platform::browser::Browser;
using platform::browser::BrowserEngine;
using platform::browser::LoginPromptDialog;

namespace {
// Widens byte by byte, which is right for ASCII only. It is used for addresses and script text;
// text in other alphabets would come out garbled.
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Gives each test its own server on loopback and English as the starting language. The tests
// script the server's replies first, then run the dialog modally and act on it from a
// WindowAnswerer while doModal is blocking.
class WebSetupDialogTest : public ::testing::Test {
protected:
    WebSetupDialogTest() {
        // A scan empties the table of the language in use: once per process.
        static const bool scanned = [] {
            LanguageIdentifier::getInstance()->scan(platform::sys::utf8ToWide(std::string(DVR_BIN_DIR) + "/lang"));
            // Leaves 1042 in use after the scan, so that setting 1033 below is a real change of
            // language even if 1033 was in use before.
            LanguageIdentifier::getInstance()->setLanguage(1042);
            return true;
        }();
        (void)scanned;
        LanguageIdentifier::getInstance()->setLanguage(1033);
        std::filesystem::create_directories(DVR_TEST_PNG_DIR);
    }
    // The language belongs to a singleton that outlives the test, and the loops over both
    // languages end with 1042. English is put back for whatever runs next in the process.
    ~WebSetupDialogTest() override { LanguageIdentifier::getInstance()->setLanguage(1033); }

    // The path must begin with a slash, as it is appended straight to the server's address.
    std::wstring page(const std::string& path) { return wide("http://" + server.address() + path); }
    static std::string png(const std::string& name) { return std::string(DVR_TEST_PNG_DIR) + "/" + name + ".png"; }

    // A member, so each test starts with a new server and no replies left over from another test.
    ScriptedHttpServer server;
};

// The size is checked first, so a picture that is still too small counts as not having the colour
// instead of being read outside its bounds. The alpha is forced to 0xff, as the colour comes from
// qRgb, which is opaque.
bool isColour(const QImage& picture, int x, int y, QRgb colour) {
    return x < picture.width() && y < picture.height() && (picture.pixel(x, y) | 0xff000000) == colour;
}
} // namespace

TEST_F(WebSetupDialogTest, ShowsTheRecordersPageAt1100x900WithTheBrowserOverTheWholeClientArea) {
    for (const auto& [language, suffix] : {std::pair{1033, "English"}, std::pair{1042, "Korean"}}) {
        LanguageIdentifier::getInstance()->setLanguage(language);
        server.play(HttpScript::reply(colouredPage("Recorder setup", "#3366cc", "<h1>Network</h1>")));
        WebSetupDialog dialog;
        dialog.setAddress(page("/setup"));
        Waiter loaded;
        // Set before doModal, so the end of the load cannot be missed however soon it comes.
        dialog.browser().setLoadFinished([&](bool) { loaded.set(); });
        std::wstring title;
        QRect area;
        platform::ui::CRect client;
        platform::ui::CRect browserPlace;
        bool coloured = false;
        // Called for windows that come up while doModal runs; false leaves a window unanswered,
        // true counts it. The results go into locals and are checked after the dialog has closed.
        WindowAnswerer answerer([&](QWidget* window) {
            if (platform::ui::CWnd::fromWidget(window) != &dialog) {
                return false;
            }
            // Title and colour belong to the loaded page, so they are read only once the load has
            // ended.
            loaded.wait();
            area = window->geometry();
            client = dialog.getClientRect();
            browserPlace = dialog.childRect(dialog.browser());
            title = scriptResult(dialog.browser(), L"document.title").toString().toStdWString();
            // The point (1000, 800) lies near the lower right corner of the 1100 x 900 area, far
            // from the heading, so it has the page's colour only if the browser reaches that far.
            const QImage picture = pictureWhen(dialog.browser(), [](const QImage& shown) {
                return isColour(shown, 1000, 800, qRgb(0x33, 0x66, 0xcc));
            });
            // The returned picture is tested again, so the result does not depend on how the wait
            // ended.
            coloured = isColour(picture, 1000, 800, qRgb(0x33, 0x66, 0xcc));
            dialog.widget()->grab().save(QString::fromStdString(png(std::string("web-setup-") + suffix)));
            dialog.endDialog(platform::ui::IDCANCEL);
            return true;
        });
        EXPECT_EQ(platform::ui::IDCANCEL, dialog.doModal());
        EXPECT_EQ(1, answerer.answered());
        EXPECT_EQ(QSize(1100, 900), area.size());
        EXPECT_EQ(platform::ui::CRect(0, 0, 1100, 900), client);
        EXPECT_EQ(client, browserPlace);
        EXPECT_EQ(L"Recorder setup", title);
        EXPECT_TRUE(coloured);
    }
}

TEST_F(WebSetupDialogTest, AnUnreachablePageStillShowsTheDialogAndItCloses) {
    WebSetupDialog dialog;
    // Nothing listens on the port of a server that has gone.
    std::wstring gone;
    {
        // The address is read while the server lives; the end of the block destroys the server and
        // frees its port before the dialog asks for the page.
        ScriptedHttpServer closed;
        gone = wide("http://" + closed.address() + "/");
    }
    dialog.setAddress(gone);
    Waiter loaded;
    // Starts as true, so the check at the end passes only if the callback really reported a failed
    // load.
    bool ok = true;
    dialog.browser().setLoadFinished([&](bool result) {
        ok = result;
        loaded.set();
    });
    WindowAnswerer answerer([&](QWidget* window) {
        if (platform::ui::CWnd::fromWidget(window) != &dialog) {
            return false;
        }
        loaded.wait();
        dialog.endDialog(platform::ui::IDCANCEL);
        return true;
    });
    EXPECT_EQ(platform::ui::IDCANCEL, dialog.doModal());
    EXPECT_TRUE(loaded.isSet());
    EXPECT_FALSE(ok);
}

TEST_F(WebSetupDialogTest, ThePagesPopupsCloseWithTheDialog) {
    // The replies are queued in the order the pages are requested. The pop-up is opened only after
    // the first page has loaded, so /setup gets the first and /help the second.
    server.play(HttpScript::reply(colouredPage("setup", "#ffffff")));
    server.play(HttpScript::reply(colouredPage("help", "#ffffff")));
    {
        WebSetupDialog dialog;
        dialog.setAddress(page("/setup"));
        Waiter loaded;
        dialog.browser().setLoadFinished([&](bool) { loaded.set(); });
        Waiter popupShown;
        WindowAnswerer answerer([&](QWidget* window) {
            auto* shown = platform::ui::CWnd::fromWidget(window);
            if (shown == &dialog) {
                loaded.wait();
                // The closing 1 makes the script's result a plain number instead of the window
                // object that window.open returns.
                dialog.browser().runScript(wide("window.open('http://" + server.address() + "/help'); 1"));
                // The pop-up is handled by this same function while the dialog's call is still
                // waiting here; the branch below sets popupShown and so releases it.
                popupShown.wait();
                EXPECT_EQ(1u, dialog.clientHandler().popupCount());
                dialog.endDialog(platform::ui::IDCANCEL);
                return true;
            }
            // The cast gives null for windows that are no Browser, and isPopup tells a pop-up from
            // a page's main browser.
            if (auto* popup = dynamic_cast<Browser*>(shown); popup && popup->isPopup()) {
                popupShown.set();
                return true;
            }
            return false;
        });
        dialog.doModal();
        EXPECT_TRUE(popupShown.isSet());
    }
    // Checked after the block, when the dialog is destroyed: neither its own browser nor the
    // pop-up may be left.
    EXPECT_EQ(0u, BrowserEngine::browserCount());
}

TEST_F(WebSetupDialogTest, TheLoginPromptSpeaksTheLanguage) {
    for (const auto& [language, suffix] : {std::pair{1033, "English"}, std::pair{1042, "Korean"}}) {
        LanguageIdentifier::getInstance()->setLanguage(language);
        // A 401 with a Basic challenge is what makes a browser ask for name and password; the body
        // is empty.
        server.play(HttpScript::raw(
            "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"DVR\"\r\nContent-Length: 0\r\n\r\n"));
        WebSetupDialog dialog;
        dialog.setAddress(page("/setup"));
        std::wstring caption;
        WindowAnswerer answerer([&](QWidget* window) {
            // Only the login prompt is answered. The dialog itself gets false and is ended by the
            // load callback below.
            auto* prompt = dynamic_cast<LoginPromptDialog*>(platform::ui::CWnd::fromWidget(window));
            if (prompt) {
                caption = prompt->getWindowText();
                window->grab().save(QString::fromStdString(png(std::string("web-setup-login-") + suffix)));
                // Cancels the prompt as its Cancel button would, so the load can come to an end
                // without a login.
                prompt->windowProc(platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
            }
            return prompt != nullptr;
        });
        Waiter loaded;
        // The end of the load closes the dialog and lets doModal return. This happens without a
        // prompt too, and then the count of answered windows is 0 and the test fails.
        dialog.browser().setLoadFinished([&](bool) {
            loaded.set();
            dialog.endDialog(platform::ui::IDCANCEL);
        });
        dialog.doModal();
        EXPECT_EQ(1, answerer.answered());
        EXPECT_EQ(language == 1033 ? L"Login" : L"\uB85C\uADF8\uC778", caption);
    }
}
