#pragma once

#include <cstdint>

#include "basekit/thread/Event.h"
#include "basekit/thread/Mutex.h"

// A condition bound to a Mutex. One notify releases one waiter; a notify with no waiter is lost.
// Every operation is called with the bound mutex held.
class Condition {
public:
    explicit Condition(Mutex& mutex) : _mutex(mutex) {}
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    void wait();
    // Answers true when notified, false after the time; the mutex is held on return either way.
    bool waitTimeout(uint32_t milliseconds);
    void notify();

private:
    Mutex& _mutex;
    Event _event;
    int32_t _waiters = 0;
    bool _signalled = false;
};
