#pragma once

#include <cstdint>

#include "platform/ui/Window.h"

// A window timer of a fixed id: while it runs, its window gets WM_TIMER with the id at every interval.
class Timer {
public:
    explicit Timer(uint32_t id) : _id(id) {}
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    // Stops a running timer.
    virtual ~Timer();

    // Starts the timer on the window; a second start restarts it with the new interval.
    virtual void start(platform::ui::Window* window, uint32_t milliseconds);
    virtual void stop();

    uint32_t getId() const { return _id; }
    virtual bool isRunning() const { return _running != 0; }

private:
    platform::ui::HWND _window = 0;
    uint32_t _id;
    // The id of the running timer; 0 when stopped.
    uint32_t _running = 0;
};
