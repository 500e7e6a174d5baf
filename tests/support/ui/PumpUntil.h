#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/ui/Window.h"

// Pumps the calling thread's window messages until done() holds; false when the time ran out. done() is
// asked first, so a condition that holds already pumps nothing.
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        platform::ui::pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline bool pumpUntil(const std::function<bool()>& done, int milliseconds = 20000) {
    return pumpUntil(done, std::chrono::milliseconds(milliseconds));
}
