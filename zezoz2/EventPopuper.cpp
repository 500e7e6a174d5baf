/*
 * Shows a camera for a while and then restores the earlier view, using the running timer as the
 * only sign that a pop-up is showing. Views are never changed here directly, only posted to the
 * window.
 */
#include "zezoz2/EventPopuper.h"

#include <algorithm>

#include "appdata/Setup.h"
#include "appdata/SetupKeys.h"
#include "platform/ui/Window.h"

namespace {
// The setting is in seconds.
uint32_t durationSetting() {
    // A negative setting counts as 0, and 10 becomes 10000 milliseconds.
    return static_cast<uint32_t>(std::max(0, Setup::getInstance()->getInt(kSetupEventPopupDuration, 10))) * 1000;
}
} // namespace

EventPopuper::EventPopuper(platform::ui::Window& window, std::unique_ptr<Timer> timer)
    : _window(window), _timer(timer ? std::move(timer) : std::make_unique<Timer>(kTimerId)), _duration(durationSetting()) {}

void EventPopuper::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled && _timer->isRunning()) {
        _timer->stop();
        postView(_savedCamera, _savedLayout);
    }
}

void EventPopuper::popup(int32_t tile, int32_t camera, int32_t layout) {
    if (!_enabled) {
        return;
    }
    postView(tile, 0);
    // While a pop-up shows, the view passed in may be the pop-up itself, so only the first one
    // saves it; later ones just restart the time.
    if (_timer->isRunning()) {
        _timer->stop();
    } else {
        setReturnView(camera, layout);
    }
    if (_duration != 0) {
        _timer->start(&_window, _duration);
    }
}

void EventPopuper::onTimer() {
    // A tick that arrives after the timer was stopped must not bring the old view back.
    if (!_timer->isRunning()) {
        return;
    }
    _timer->stop();
    postView(_savedCamera, _savedLayout);
}

void EventPopuper::applyDuration() {
    _duration = durationSetting();
    if (!_timer->isRunning()) {
        return;
    }
    _timer->stop();
    if (_duration != 0) {
        _timer->start(&_window, _duration);
    }
}

void EventPopuper::stopTimer() {
    _timer->stop();
}

void EventPopuper::setReturnView(int32_t camera, int32_t layout) {
    _savedCamera = camera;
    _savedLayout = layout;
}

void EventPopuper::postView(int32_t camera, int32_t layout) {
    platform::ui::postMessage(_window.handle(), WM_SHOW_CAMERA, static_cast<platform::ui::WPARAM>(camera),
                              static_cast<platform::ui::LPARAM>(layout));
}
