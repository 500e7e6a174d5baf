#pragma once

#include <QEventLoop>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/browser/Browser.h"
#include "platform/browser/LifeSpanHandler.h"
#include "platform/ui/Wnd.h"

// Waits until set() is called (by a callback of the code under test); false when the guard time ends first.
class Waiter {
public:
    void set();
    bool wait(int guardMilliseconds = 30000);
    bool isSet() const { return _set; }
    void reset() { _set = false; }

private:
    QEventLoop _loop;
    bool _set = false;
};

// Loads and waits for the load's end; the load's result.
bool loadAndWait(platform::browser::Browser& browser, const std::wstring& address);
// Runs the script and waits for its result.
QVariant scriptResult(platform::browser::Browser& browser, const std::wstring& script);

// Waits until the browser's picture, taken after each of its paints, satisfies the test; the last picture.
QImage pictureWhen(platform::browser::Browser& browser, const std::function<bool(const QImage&)>& test);
// A page of the given colour and title, with no icon to fetch.
std::string colouredPage(const std::string& title, const std::string& colour, const std::string& body = "");

// Answers the next top-level window that shows, from the event loop once it is up.
class WindowAnswerer : public QObject {
public:
    explicit WindowAnswerer(std::function<bool(QWidget*)> answer);
    ~WindowAnswerer() override;
    int answered() const { return _answered; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QWidget*)> _answer;
    int _answered = 0;
};

// Records a handler's calls by browser identifier, closing as asked.
class RecordingHandler : public platform::browser::LifeSpanHandler {
public:
    struct Call {
        std::string what;
        int browser;
        bool popup;
    };
    void onAfterCreated(platform::browser::Browser& browser) override;
    bool doClose(platform::browser::Browser& browser) override;
    void onBeforeClose(platform::browser::Browser& browser) override;

    std::vector<Call> calls;
    std::vector<platform::browser::Browser*> popups;
    std::function<void()> changed;
};

// An HTTPS server on 127.0.0.1 with a certificate signed by itself (openssl s_server, its status page),
// made in the folder; ended with the object.
class SelfSignedHttpsServer {
public:
    explicit SelfSignedHttpsServer(const std::string& folder);
    ~SelfSignedHttpsServer();
    SelfSignedHttpsServer(const SelfSignedHttpsServer&) = delete;
    SelfSignedHttpsServer& operator=(const SelfSignedHttpsServer&) = delete;
    // "127.0.0.1:port"; empty when the server did not start.
    const std::string& address() const { return _address; }

private:
    int _pid = -1;
    std::string _address;
};

// A top-level window that hosts the browsers of a test.
class HostWindow : public platform::ui::CWnd {
public:
    explicit HostWindow(int width = 640, int height = 480);
};
