/*
 * Connects the web engine's requests to fixed answers or to the owning browser: permission,
 * certificate and quota requests are turned down on the spot, while logins, new windows and
 * closing go through the browser. The constructor makes the connections once, and the engine then
 * calls the handlers and the two overrides as the page runs. Closing is the one request put off
 * until the event loop runs again.
 */
#include "platform/browser/WebPage.h"

#include <QAuthenticator>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

#include "basekit/DebugOutput.h"
#include "platform/browser/Browser.h"
#include "platform/browser/BrowserEngine.h"
#include "platform/browser/LoginPrompt.h"
#include "platform/browser/WebAddress.h"

namespace platform::browser {

WebPage::WebPage(Browser& browser, QObject* parent)
    : QWebEnginePage(BrowserEngine::profile(), parent), _browser(browser) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError& error) {
        // The signal gives a const reference and rejecting needs a non-const object; the copy
        // shares the same pending error, so the refusal still reaches the engine.
        QWebEngineCertificateError refused = error;
        refused.rejectCertificate();
    });
    connect(this, &QWebEnginePage::selectClientCertificate, this,
            [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::quotaRequested, this, [](QWebEngineQuotaRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl& url, QAuthenticator* authenticator) { askForLogin(url, authenticator, url.host()); });
    // For a proxy the prompt names the proxy, not the host of the page being fetched.
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl& url, QAuthenticator* authenticator, const QString& proxy) {
                askForLogin(url, authenticator, proxy);
            });
    // The page is inside the engine's call: the browser closes once that has returned.
    connect(this, &QWebEnginePage::windowCloseRequested, this,
            [this] { QTimer::singleShot(0, this, [this] { _browser.close(); }); });
}

// The engine asks here before it navigates, and false cancels the navigation. The frame is
// ignored, so subframes are held to the same rule as the main frame.
bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    if (isWebAddress(url) || _browser.allowsLocal(url)) {
        return true;
    }
    debugPrintln("Browser %d: refused to open \"%s\"", _browser.identifier(),
                 url.toDisplayString(QUrl::RemoveUserInfo).left(200).toUtf8().constData());
    return false;
}

// The engine loads the new window's content into the page returned here.
QWebEnginePage* WebPage::createWindow(WebWindowType) { return _browser.openPopup(); }

void WebPage::askForLogin(const QUrl&, QAuthenticator* authenticator, const QString& server) {
    LoginPromptDialog prompt(_browser.loginTexts(), server.toStdWString(), authenticator->realm().toStdWString(),
                             &_browser);
    std::wstring user;
    std::wstring password;
    // An answer other than OK leaves a null authenticator, which tells the engine that no
    // credentials are offered.
    if (prompt.ask(user, password) != ui::IDOK) {
        *authenticator = QAuthenticator();
        return;
    }
    authenticator->setUser(QString::fromStdWString(user));
    authenticator->setPassword(QString::fromStdWString(password));
    std::fill(password.begin(), password.end(), L'\0');
}

} // namespace platform::browser
