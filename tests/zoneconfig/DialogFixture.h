/*
 * Drives dialogs from a test on the UI thread. pumpUntil() runs the message loop until something
 * has happened, and the timer of BoxAnswerer fires within that loop to click away message boxes. A
 * test therefore sets its answer before it triggers a box, then pumps until the text shows up in
 * texts.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "LayerFixture.h"
#include "ZoneFixture.h"
#include "codec/CodecModule.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "zoneconfig/CommandLineInfo.h"

// Pumps the UI thread until the condition holds; false after the time.
inline bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is checked before the clock, so one that already holds returns true without
    // any pumping.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        platform::ui::pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Answers the next message boxes with the button of the role, writing down their texts and, with a
// name, a picture of the first box.
class BoxAnswerer {
public:
    BoxAnswerer() {
        _timer.setInterval(20);
        QObject::connect(&_timer, &QTimer::timeout, [this] { poll(); });
        _timer.start();
    }
    void answer(QMessageBox::StandardButton button, const std::string& png = "") {
        _button = button;
        _png = png;
    }
    // Grows over the whole test until the test clears it. A text is written down before its button
    // is clicked.
    std::vector<std::wstring> texts;
    // The last box's button texts, sorted.
    std::vector<std::wstring> buttons;

private:
    // The timer also fires inside a modal box's own event loop, so a box opened by a blocking call
    // still gets its answer.
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        texts.push_back(box->text().toStdWString());
        buttons.clear();
        for (QAbstractButton* shown : box->buttons()) {
            buttons.push_back(shown->text().toStdWString());
        }
        // The order of the buttons depends on the platform's style; sorting makes it comparable.
        std::sort(buttons.begin(), buttons.end());
        if (!_png.empty()) {
            box->grab().save(QString::fromStdString(pngPath(_png)));
            // Only one box is pictured, while the button stays set for all later boxes.
            _png.clear();
        }
        QAbstractButton* button = box->button(_button);
        // A box without the wanted button is closed by its first one, so that it cannot hang the
        // test.
        if (!button) {
            button = box->buttons().front();
        }
        button->click();
    }
    QTimer _timer;
    QMessageBox::StandardButton _button = QMessageBox::Ok;
    std::string _png;
};

// A command line for the simulated recorder.
inline zoneconfig::CommandLineInfo commandLine(uint16_t port, int32_t camera, const std::string& password = "1234") {
    zoneconfig::CommandLineInfo info;
    info.address = L"127.0.0.1";
    info.user = L"admin";
    info.password = password;
    info.port = port;
    info.camera = camera;
    return info;
}

inline void startCodecs() {
    // The static's initializer runs once per process, however many tests call this.
    static const bool started = [] {
        codecModuleInit();
        return true;
    }();
    (void)started;
}

// Sets LANG for the dialogs made while it lives.
class LanguageScope {
public:
    explicit LanguageScope(const char* lang) {
        // LC_ALL and LC_MESSAGES outrank LANG, so they have to go as well. Unset is saved as
        // empty, so a variable that was set but empty comes back unset.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            _saved.emplace_back(name, value ? value : "");
            unsetenv(name);
        }
        setenv("LANG", lang, 1);
    }
    ~LanguageScope() {
        for (const auto& [name, value] : _saved) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> _saved;
};
