/*
 * Hosts a web engine view inside a platform window and ties the two lifetimes together. Creating
 * the window calls makeView for the view and its page; WM_CREATE then numbers the browser, lists
 * it with BrowserEngine and tells the handler, and WM_DESTROY undoes this. Loading, scripts and
 * titles go through page(), which is null without a view. Pop-ups take the same path but are owned
 * by the engine.
 */
#include "platform/browser/Browser.h"

#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/browser/BrowserEngine.h"
#include "platform/browser/WebAddress.h"
#include "platform/browser/WebPage.h"
#include "platform/ui/Styles.h"
#include "platform/ui/WndWidget.h"

namespace platform::browser {
namespace {
constexpr int kPopupWidth = 800;
constexpr int kPopupHeight = 600;
// Incremented before use, so the first browser gets 1 and 0 keeps meaning that no window exists
// yet.
int nextIdentifier = 0;

QUrl withoutQuery(const QUrl& url) { return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment); }
} // namespace

void Browser::registerClass() {
    // The constructor comes here for each browser, so the check keeps the class from being added
    // twice.
    if (!ui::WindowClasses::isRegistered(kClassName)) {
        ui::WindowClasses::addSystemClass(kClassName, &Browser::makeView);
    }
}

Browser::Browser(LifeSpanHandler* handler) : _handler(handler) { registerClass(); }

Browser::~Browser() {
    // The window goes while this object can still tell its handler.
    destroyWindow();
}

bool Browser::create(const ui::CRect& rect, ui::CWnd* parent, uint32_t id) {
    return CWnd::create(kClassName, L"", ui::WS_CHILD | ui::WS_VISIBLE, rect, parent, id);
}

QWidget* Browser::makeView(ui::CWnd& owner) {
    auto* browser = dynamic_cast<Browser*>(&owner);
    // Null is the answer both for an owner that is not a Browser and for an engine that cannot
    // start.
    if (!browser || !BrowserEngine::start()) {
        return nullptr;
    }
    auto* view = new ui::WndWidget<QWebEngineView>(owner);
    auto* page = new WebPage(*browser, view);
    view->setPage(page);
    // The page is also the context object, so the connection ends with it and the captured browser
    // pointer is not used afterwards.
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [browser](bool ok) { browser->loaded(ok); });
    return view;
}

QWebEnginePage* Browser::page() const {
    auto* view = qobject_cast<QWebEngineView*>(widget());
    return view ? view->page() : nullptr;
}

Browser* Browser::ofPage(const QWebEnginePage* page) {
    const auto* webPage = dynamic_cast<const WebPage*>(page);
    return webPage ? &webPage->browser() : nullptr;
}

bool Browser::loadUrl(const std::wstring& address) {
    if (!page() || !isWebAddress(address)) {
        return false;
    }
    page()->load(QUrl(QString::fromStdWString(address), QUrl::StrictMode));
    return true;
}

bool Browser::loadFile(const std::string& path) {
    const QFileInfo file(QString::fromStdString(path));
    if (!page() || !file.isFile()) {
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    // allowsLocal compares against this text, so it is set before the load begins. A later loadUrl
    // leaves it in place.
    _localPage = url.toString().toStdString();
    // The program's own page reaches the web (map tiles, say).
    page()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    page()->load(url);
    return true;
}

bool Browser::allowsLocal(const QUrl& url) const {
    // Only the file last accepted by loadFile passes; before the first one, no local address does.
    return !_localPage.empty() && url.isLocalFile() && withoutQuery(url).toString().toStdString() == _localPage;
}

void Browser::loaded(bool ok) {
    if (_loadFinished) {
        _loadFinished(ok);
    }
}

bool Browser::runScript(const std::wstring& script, std::function<void(const QVariant&)> done) {
    if (!isOwnerThread() || !page()) {
        return false;
    }
    // The script runs asynchronously: true means it was handed over, not that it succeeded, and
    // the result reaches done later.
    page()->runJavaScript(QString::fromStdWString(script), [done = std::move(done)](const QVariant& result) {
        if (done) {
            done(result);
        }
    });
    return true;
}

std::wstring Browser::title() const { return page() ? page()->title().toStdWString() : std::wstring(); }

std::wstring Browser::url() const { return page() ? page()->url().toString().toStdWString() : std::wstring(); }

void Browser::close() {
    if (!getSafeHwnd()) {
        return;
    }
    if (!_handler || !_handler->doClose(*this)) {
        destroyWindow();
    }
}

QWebEnginePage* Browser::openPopup() {
    auto made = std::make_unique<Browser>(_handler);
    made->_popup = true;
    made->_loginTexts = _loginTexts;
    // The engine owns the pop-up before its window exists. If creation fails, removed() moves it
    // to the closed list, so the reference stays valid through that call.
    Browser& popup = BrowserEngine::adoptPopup(std::move(made));
    const ui::CRect rect(0, 0, kPopupWidth, kPopupHeight);
    if (!popup.createOver(makeView(popup), ui::WS_VISIBLE | ui::WS_CAPTION | ui::WS_SYSMENU, rect, nullptr, 0)) {
        BrowserEngine::removed(popup);
        return nullptr;
    }
    return popup.page();
}

ui::LRESULT Browser::windowProc(uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
    case ui::WM_CREATE:
        // The number and the engine's list are settled first, so onAfterCreated already sees a
        // complete browser.
        _identifier = ++nextIdentifier;
        BrowserEngine::added(*this);
        if (_handler) {
            _handler->onAfterCreated(*this);
        }
        return 0;
    // The handler is told while the browser is still listed. removed() comes last because it may
    // wake a waiting shutdown.
    case ui::WM_DESTROY:
        if (_handler) {
            _handler->onBeforeClose(*this);
        }
        BrowserEngine::removed(*this);
        return 0;
    // The timer's context is the page, so a pending close is dropped if the page goes first.
    case ui::WM_CLOSE:
        // The window's own close: the browser closes once the window's event has returned.
        QTimer::singleShot(0, page(), [this] { close(); });
        return 0;
    default:
        return CWnd::windowProc(message, wParam, lParam);
    }
}

} // namespace platform::browser
