/*
 * Builds the condition from a manual-reset Event and the _signalled flag. A notify wakes the
 * waiting threads; the first to retake the mutex clears flag and event, and the others wait again.
 */
#include "basekit/thread/Condition.h"

#include "platform/sys/TickClock.h"

void Condition::wait() {
    ++_waiters;
    do {
        _mutex.unlock();
        // A notify between the unlock and this wait still wakes the thread, because the event
        // stays set.
        _event.wait();
        _mutex.lock();
    } while (!_signalled);
    _event.reset();
    --_waiters;
    _signalled = false;
}

bool Condition::waitTimeout(uint32_t milliseconds) {
    ++_waiters;
    bool notified = false;
    int64_t remaining = milliseconds;
    do {
        const uint32_t start = platform::sys::getTickCount();
        _mutex.unlock();
        _event.waitFor(static_cast<uint32_t>(remaining));
        _mutex.lock();
        if (_signalled) {
            _event.reset();
            _signalled = false;
            notified = true;
            break;
        }
        // A wake-up without the signal costs only the time it took: 100 ms less 30 leaves 70.
        remaining -= platform::sys::ticksSince(start, platform::sys::getTickCount());
    } while (remaining > 0);
    --_waiters;
    return notified;
}

void Condition::notify() {
    _event.set();
    if (_waiters == 0) {
        _event.reset();
    } else {
        _signalled = true;
    }
}
