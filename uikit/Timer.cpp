#include "uikit/Timer.h"

using platform::ui::Window;

Timer::~Timer() {
    stop();
}

void Timer::start(Window* window, uint32_t milliseconds) {
    if (!window) {
        return;
    }
    if (_running && _window != window->handle()) {
        stop();
    }
    _window = window->handle();
    window->setTimer(_id, milliseconds);
    _running = _id;
}

void Timer::stop() {
    if (!_running) {
        return;
    }
    // The window may be gone already; its timers went with it.
    if (Window* window = Window::fromHandle(_window)) {
        window->killTimer(_id);
    }
    _running = 0;
}
