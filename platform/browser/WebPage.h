#pragma once

#include <QWebEnginePage>

namespace platform::browser {

class Browser;

// The page of a browser: it keeps navigation on the web, refuses permissions and bad certificates, asks
// for HTTP logins and opens a page's new windows as pop-ups of its browser.
class WebPage : public QWebEnginePage {
public:
    WebPage(Browser& browser, QObject* parent);

    Browser& browser() const { return _browser; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    void askForLogin(const QUrl& url, QAuthenticator* authenticator, const QString& server);

    Browser& _browser;
};

} // namespace platform::browser
