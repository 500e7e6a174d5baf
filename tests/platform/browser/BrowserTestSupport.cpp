#include "BrowserTestSupport.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWebEnginePage>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include "platform/browser/BrowserEngine.h"
#include "platform/ui/Styles.h"
#include "platform/ui/ThreadHandOver.h"

namespace {
// The engine's environment is set as the program loads, before main makes the application object (offscreen
// unless told otherwise) and anything starts a thread.
struct FlagsAtStart {
    FlagsAtStart() { platform::browser::BrowserEngine::prepareEnvironment("offscreen"); }
} flagsAtStart;
} // namespace

void Waiter::set() {
    _set = true;
    _loop.quit();
}

bool Waiter::wait(int guardMilliseconds) {
    if (_set) {
        return true;
    }
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &_loop, &QEventLoop::quit);
    guard.start(guardMilliseconds);
    _loop.exec();
    return _set;
}

bool loadAndWait(platform::browser::Browser& browser, const std::wstring& address) {
    Waiter loaded;
    bool result = false;
    browser.setLoadFinished([&](bool ok) {
        result = ok;
        loaded.set();
    });
    if (!browser.loadUrl(address) || !loaded.wait()) {
        browser.setLoadFinished({});
        return false;
    }
    browser.setLoadFinished({});
    return result;
}

QVariant scriptResult(platform::browser::Browser& browser, const std::wstring& script) {
    Waiter done;
    QVariant result;
    if (!browser.runScript(script, [&](const QVariant& value) {
            result = value;
            done.set();
        })) {
        return {};
    }
    done.wait();
    return result;
}

namespace {
// Runs its task after each paint of the widget or of any widget inside it.
class PaintWatcher : public QObject {
public:
    PaintWatcher(QWidget* widget, std::function<void()> painted) : _painted(std::move(painted)) {
        widget->installEventFilter(this);
        for (QWidget* inner : widget->findChildren<QWidget*>()) {
            inner->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest) {
            QTimer::singleShot(0, this, _painted);
        }
        return false;
    }

private:
    std::function<void()> _painted;
};
} // namespace

QImage pictureWhen(platform::browser::Browser& browser, const std::function<bool(const QImage&)>& test) {
    Waiter shown;
    QImage picture;
    const auto look = [&] {
        picture = browser.widget()->grab().toImage();
        if (!shown.isSet() && test(picture)) {
            shown.set();
        }
    };
    PaintWatcher watcher(browser.widget(), look);
    look();
    browser.widget()->update();
    shown.wait();
    return picture;
}

std::string colouredPage(const std::string& title, const std::string& colour, const std::string& body) {
    return "<html><head><title>" + title + "</title><link rel=\"icon\" href=\"data:,\"></head>"
           "<body style=\"margin:0;background:" + colour + "\">" + body + "</body></html>";
}

WindowAnswerer::WindowAnswerer(std::function<bool(QWidget*)> answer) : _answer(std::move(answer)) {
    qApp->installEventFilter(this);
}

WindowAnswerer::~WindowAnswerer() { qApp->removeEventFilter(this); }

bool WindowAnswerer::eventFilter(QObject* watched, QEvent* event) {
    // Before its receiver: an event posted from another thread is taken over from its poster first.
    platform::ui::handOverAcquire(event);
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) {
            QPointer<QWidget> shown(widget);
            QTimer::singleShot(0, this, [this, shown] {
                if (shown && shown->isVisible() && _answer(shown)) {
                    ++_answered;
                }
            });
        }
    }
    return false;
}

void RecordingHandler::onAfterCreated(platform::browser::Browser& browser) {
    calls.push_back({"created", browser.identifier(), browser.isPopup()});
    if (browser.isPopup()) {
        popups.push_back(&browser);
    }
    if (changed) {
        changed();
    }
}

bool RecordingHandler::doClose(platform::browser::Browser& browser) {
    calls.push_back({"close", browser.identifier(), browser.isPopup()});
    browser.destroyWindow();
    return true;
}

void RecordingHandler::onBeforeClose(platform::browser::Browser& browser) {
    calls.push_back({"closed", browser.identifier(), browser.isPopup()});
    std::erase(popups, &browser);
    if (changed) {
        changed();
    }
}

SelfSignedHttpsServer::SelfSignedHttpsServer(const std::string& folder) {
    const std::string key = folder + "/key.pem", certificate = folder + "/certificate.pem";
    const std::vector<std::string> make = {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                           "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out",
                                           certificate, "-subj", "/CN=127.0.0.1", "-days", "1"};
    const std::vector<std::string> serve = {"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", certificate,
                                            "-key", key, "-www"};
    const auto spawn = [](const std::vector<std::string>& words, int output) {
        std::vector<char*> argv;
        for (const std::string& word : words) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (output >= 0) {
            posix_spawn_file_actions_adddup2(&actions, output, 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    };
    int status = 0;
    const pid_t maker = spawn(make, -1);
    if (maker < 0 || waitpid(maker, &status, 0) != maker || status != 0) {
        return;
    }
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        return;
    }
    _pid = spawn(serve, pipe[1]);
    close(pipe[1]);
    // A line names the port it listens on: "ACCEPT 127.0.0.1:port".
    std::string line;
    char c;
    while (_pid >= 0 && read(pipe[0], &c, 1) == 1) {
        if (c != '\n') {
            line += c;
        } else if (line.rfind("ACCEPT ", 0) == 0) {
            _address = line.substr(7);
            break;
        } else {
            line.clear();
        }
    }
    close(pipe[0]);
}

SelfSignedHttpsServer::~SelfSignedHttpsServer() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
}

HostWindow::HostWindow(int width, int height) {
    create(L"", L"host", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE, platform::ui::CRect(0, 0, width, height),
           nullptr, 0);
}
