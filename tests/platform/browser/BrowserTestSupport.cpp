#include "BrowserTestSupport.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWebEnginePage>

#include "platform/ui/Styles.h"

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

HostWindow::HostWindow(int width, int height) {
    create(L"", L"host", platform::ui::WS_POPUP | platform::ui::WS_VISIBLE, platform::ui::CRect(0, 0, width, height),
           nullptr, 0);
}
