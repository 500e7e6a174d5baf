#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

#include "platform/sys/TickClock.h"

// The process's tick count as the test sets it, from `start` on; the system's again once the clock goes.
class ManualTickClock {
public:
    explicit ManualTickClock(uint32_t start) : _now(start) {
        platform::sys::setTickSource([this] { return _now.load(); });
    }
    ~ManualTickClock() { platform::sys::setTickSource({}); }
    ManualTickClock(const ManualTickClock&) = delete;
    ManualTickClock& operator=(const ManualTickClock&) = delete;

    void advance(uint32_t milliseconds) { _now += milliseconds; }
    void set(uint32_t now) { _now = now; }

private:
    std::atomic<uint32_t> _now;
};

// The process's tick count moved on by a settable offset from the monotonic clock.
class OffsetTickClock {
public:
    OffsetTickClock() {
        platform::sys::setTickSource([this] { return now(); });
    }
    ~OffsetTickClock() { platform::sys::setTickSource({}); }
    OffsetTickClock(const OffsetTickClock&) = delete;
    OffsetTickClock& operator=(const OffsetTickClock&) = delete;

    void advance(uint32_t milliseconds) { _offset += milliseconds; }
    uint32_t now() const { return monotonic() + _offset.load(); }

private:
    static uint32_t monotonic() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                     static_cast<uint64_t>(now.tv_nsec) / 1000000u);
    }

    std::atomic<uint32_t> _offset{0};
};
