#include <QFileDialog>
#include <QLineEdit>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

#include <filesystem>

#include "BrowserTestSupport.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/http/ScriptedHttpServer.h"
#include "platform/browser/Browser.h"
#include "platform/browser/BrowserEngine.h"
#include "platform/browser/LoginPrompt.h"

using platform::browser::Browser;
using platform::browser::BrowserEngine;
using platform::browser::LoginPromptDialog;
using platform::ui::CRect;

namespace {
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class BrowserPromptsTest : public ::testing::Test {
protected:
    std::wstring page(const std::string& path) { return wide("http://" + server.address() + path); }

    ScriptedHttpServer server;
    HostWindow host;
};

const std::string kChallenge =
    "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Recorder\"\r\nContent-Length: 0\r\n\r\n";

LoginPromptDialog* promptOf(QWidget* window) {
    return dynamic_cast<LoginPromptDialog*>(platform::ui::CWnd::fromWidget(window));
}
} // namespace

TEST_F(BrowserPromptsTest, AnHttpLoginIsAskedForAndTheAnswerGoesWithTheRequest) {
    server.play(HttpScript::raw(kChallenge));
    server.play(HttpScript::reply(colouredPage("inside", "#ffffff")));
    std::wstring message;
    WindowAnswerer answerer([&](QWidget* window) {
        LoginPromptDialog* prompt = promptOf(window);
        if (!prompt) {
            return false;
        }
        message = prompt->getDlgItemText(LoginPromptDialog::kMessage) + L"|" +
                  prompt->getDlgItemText(LoginPromptDialog::kRealm);
        prompt->type(L"admin", L"s3cr\u00e9t");
        prompt->windowProc(platform::ui::WM_COMMAND, platform::ui::IDOK, 0);
        return true;
    });
    Browser browser;
    ASSERT_TRUE(browser.create(CRect(0, 0, 320, 240), &host, 1000));
    ASSERT_TRUE(loadAndWait(browser, page("/setup")));
    EXPECT_EQ(1, answerer.answered());
    EXPECT_EQ(L"The server 127.0.0.1 asks for a user name and password.|Recorder", message);
    EXPECT_EQ(L"inside", browser.title());
    ASSERT_EQ(2u, server.requests().size());
    // "admin:s3crét" in UTF-8, as the page's login sends it.
    EXPECT_NE(std::string::npos, server.requests()[1].find("Authorization: Basic YWRtaW46czNjcsOpdA==\r\n"))
        << server.requests()[1];
}

TEST_F(BrowserPromptsTest, ACancelledLoginShowsTheRefusalAndSendsNothing) {
    server.play(HttpScript::raw(kChallenge));
    WindowAnswerer answerer([&](QWidget* window) {
        LoginPromptDialog* prompt = promptOf(window);
        if (prompt) {
            prompt->windowProc(platform::ui::WM_COMMAND, platform::ui::IDCANCEL, 0);
        }
        return prompt != nullptr;
    });
    Browser browser;
    ASSERT_TRUE(browser.create(CRect(0, 0, 320, 240), &host, 1000));
    loadAndWait(browser, page("/setup"));
    EXPECT_EQ(1, answerer.answered());
    EXPECT_EQ(1u, server.requests().size());
}

TEST_F(BrowserPromptsTest, ADownloadAsksForItsFileAndCancelWritesNothing) {
    TempDir folder;
    const std::string bytes = "settings\x01\x02";
    const std::string attachment = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                   "Content-Disposition: attachment; filename=\"setup.dat\"\r\nContent-Length: " +
                                   std::to_string(bytes.size()) + "\r\n\r\n" + bytes;
    server.play(HttpScript::raw(attachment));
    server.play(HttpScript::raw(attachment));
    std::vector<std::string> answers = {folder.file("saved.dat"), ""};
    std::vector<QString> offered;
    WindowAnswerer answerer([&](QWidget* window) {
        auto* files = qobject_cast<QFileDialog*>(window);
        if (!files || answers.empty()) {
            return false;
        }
        offered.push_back(files->findChild<QLineEdit*>("fileNameEdit")->text());
        const std::string answer = answers.front();
        answers.erase(answers.begin());
        if (answer.empty()) {
            files->reject();
        } else {
            files->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(answer));
            static_cast<QDialog*>(files)->accept();
        }
        return true;
    });
    Waiter finished;
    std::vector<QWebEngineDownloadRequest::DownloadState> states;
    QObject::connect(BrowserEngine::profile(), &QWebEngineProfile::downloadRequested,
                     [&](QWebEngineDownloadRequest* download) {
                         if (download->state() == QWebEngineDownloadRequest::DownloadCancelled) {
                             states.push_back(download->state());
                             finished.set();
                             return;
                         }
                         QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, [&, download] {
                             states.push_back(download->state());
                             finished.set();
                         });
                     });
    Browser browser;
    ASSERT_TRUE(browser.create(CRect(0, 0, 320, 240), &host, 1000));
    ASSERT_TRUE(browser.loadUrl(page("/export")));
    ASSERT_TRUE(finished.wait());
    finished.reset();
    ASSERT_TRUE(browser.loadUrl(page("/export")));
    ASSERT_TRUE(finished.wait());

    ASSERT_EQ(2u, states.size());
    EXPECT_EQ(QWebEngineDownloadRequest::DownloadCompleted, states[0]);
    EXPECT_EQ(QWebEngineDownloadRequest::DownloadCancelled, states[1]);
    ASSERT_EQ(2u, offered.size());
    EXPECT_EQ(QString("setup.dat"), offered[0]);
    EXPECT_EQ(bytes, readFileText(folder.file("saved.dat")));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.path()), {}));
}

TEST_F(BrowserPromptsTest, PermissionRequestsAreRefused) {
    server.play(HttpScript::reply(colouredPage("page", "#ffffff")));
    Browser browser;
    ASSERT_TRUE(browser.create(CRect(0, 0, 320, 240), &host, 1000));
    ASSERT_TRUE(loadAndWait(browser, page("/")));
    Waiter answered;
    QObject::connect(browser.page(), &QWebEnginePage::titleChanged, [&](const QString& title) {
        if (title.startsWith("geo ")) {
            answered.set();
        }
    });
    browser.runScript(L"navigator.geolocation.getCurrentPosition(() => document.title = 'geo allowed',"
                      L" e => document.title = 'geo ' + e.code); 1");
    ASSERT_TRUE(answered.wait());
    EXPECT_EQ(L"geo 1", browser.title()); // PERMISSION_DENIED
}

TEST_F(BrowserPromptsTest, APageWithACertificateErrorIsRefused) {
#if defined(__SANITIZE_THREAD__)
    // The engine checks certificates with NSS, whose store takes SQLite's locks in orders of its own on the
    // engine's threads; suppressing SQLite's reports would hide ours.
    GTEST_SKIP() << "the engine's certificate store is not for the thread checker";
#endif
    TempDir folder;
    SelfSignedHttpsServer https(folder.path());
    ASSERT_FALSE(https.address().empty()) << "openssl s_server did not start";
    Browser browser;
    ASSERT_TRUE(browser.create(CRect(0, 0, 320, 240), &host, 1000));
    int errors = 0;
    QObject::connect(browser.page(), &QWebEnginePage::certificateError, [&](const QWebEngineCertificateError&) {
        ++errors;
    });
    EXPECT_FALSE(loadAndWait(browser, wide("https://" + https.address() + "/")));
    EXPECT_GE(errors, 1);
    // The server's own page (its cipher list) never shows.
    EXPECT_EQ(std::wstring::npos,
              scriptResult(browser, L"document.body ? document.body.innerText : ''").toString().toStdWString().find(L"Cipher"));
}
