#pragma once

// The program's embedded browser: a web view that lives as a platform/ui child window.
//
//   Browser view(&handler);                  // handler: optional LifeSpanHandler, told of its life
//   view.create(rect, &parent, id);          // a child window (or a dialog item of class kClassName)
//   view.loadUrl(L"http://host/");           // false, loading nothing, unless an http/https address
//   view.loadFile("/path/page.html");        // a local page; its links stay on http and https
//   view.setLoadFinished([](bool ok) {...}); // each load's end
//   view.runScript(L"f(1)", [](const QVariant& result) {...}); // main frame, user-interface thread only
//   view.title(); view.moveWindow(rect);     // the page's title; sized as any child window
//   view.close();                            // asks the handler (as a page's window.close() does)
//
// A page's window.open arrives as a pop-up browser of the same handler (a top-level window the engine
// owns until it closes). Links, redirects and pop-ups stay on http and https (and the view's own local
// page); permission requests and certificate errors are refused; an HTTP login is asked for with a
// user-name and password prompt whose answers are kept nowhere; a download asks for its file with the
// save dialog and is never opened. Everything runs on the user-interface thread.
#include <QVariant>

#include <functional>
#include <string>

#include "platform/browser/LifeSpanHandler.h"
#include "platform/browser/LoginPrompt.h"
#include "platform/ui/Wnd.h"

class QWebEnginePage;
class QWebEngineView;

namespace platform::browser {

class Browser : public ui::CWnd {
public:
    // The window class of a browser in dialog templates (the object bound to the item must be a Browser).
    static constexpr const wchar_t* kClassName = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";
    static void registerClass();

    explicit Browser(LifeSpanHandler* handler = nullptr);
    ~Browser() override;

    // A child window of the parent; false when the engine cannot start or the parent has no window.
    bool create(const ui::CRect& rect, ui::CWnd* parent, uint32_t id);

    // Unique among the process's browsers; 0 before the window exists.
    int identifier() const { return _identifier; }
    bool isPopup() const { return _popup; }
    LifeSpanHandler* handler() const { return _handler; }

    // False, loading nothing, unless the address is an absolute http or https address with a host.
    bool loadUrl(const std::wstring& address);
    // A local page, which the view may show and which may reach the web; its links still lead only to http
    // and https.
    bool loadFile(const std::string& path);
    void setLoadFinished(std::function<void(bool ok)> finished) { _loadFinished = std::move(finished); }

    // In the main frame; false off the user-interface thread or without a window.
    bool runScript(const std::wstring& script, std::function<void(const QVariant&)> done = {});
    std::wstring title() const;
    std::wstring url() const;

    // The texts of the login prompt (its own defaults otherwise).
    void setLoginTexts(LoginPromptTexts texts) { _loginTexts = std::move(texts); }
    const LoginPromptTexts& loginTexts() const { return _loginTexts; }

    // Asks to close: the handler first; without one, or when it declines, the window is destroyed.
    void close();

    QWebEnginePage* page() const;
    // The browser showing a page; null when none does.
    static Browser* ofPage(const QWebEnginePage* page);

    ui::LRESULT windowProc(uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    friend class WebPage;
    // Makes the view and its page for the browser that owns the window.
    static QWidget* makeView(ui::CWnd& owner);
    // A page's request for a new window: a pop-up of the same handler; its page, or null.
    QWebEnginePage* openPopup();
    void loaded(bool ok);
    bool allowsLocal(const class QUrl& url) const;

    LifeSpanHandler* _handler;
    int _identifier = 0;
    bool _popup = false;
    std::string _localPage;
    std::function<void(bool)> _loadFinished;
    LoginPromptTexts _loginTexts;
};

} // namespace platform::browser
