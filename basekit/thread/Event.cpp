/*
 * Guards a flag with a mutex and waits on it by predicate, so a wait begun after set returns at
 * once and spurious wake-ups are ignored.
 */
#include "basekit/thread/Event.h"

#include <chrono>

void Event::set() {
    std::lock_guard<std::mutex> guard(_mutex);
    _set = true;
    _changed.notify_all();
}

void Event::reset() {
    std::lock_guard<std::mutex> guard(_mutex);
    _set = false;
}

void Event::wait() {
    std::unique_lock<std::mutex> guard(_mutex);
    _changed.wait(guard, [this] { return _set; });
}

bool Event::waitFor(uint32_t milliseconds) {
    std::unique_lock<std::mutex> guard(_mutex);
    return _changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return _set; });
}
