#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// A manual-reset event: once set, it stays set and releases every waiter until it is reset.
class Event {
public:
    void set();
    void reset();
    void wait();
    // Answers true when the event was set within the time.
    bool waitFor(uint32_t milliseconds);

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _set = false;
};
