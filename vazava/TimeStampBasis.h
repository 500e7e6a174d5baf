#pragma once

#include <cstdint>
#include <functional>

#include "basekit/DateTime.h"

// A seconds counter that goes on counting, by the tick clock, when the wall clock is changed.
class TimeStampBasis {
public:
    using UtcClock = std::function<DateTime()>;

    explicit TimeStampBasis(UtcClock clock = DateTime::nowUtc) : _clock(std::move(clock)) {}

    void set(uint32_t counter, uint32_t tolerance);
    // Counts the ticks since the last advance; changed tells that the wall clock left the counter's date
    // (earlier, or more than the tolerance later), and the date then follows the wall clock.
    uint32_t advance(bool& changed);
    void invalidate() { _valid = false; }

    bool isValid() const { return _valid; }
    uint32_t counter() const { return _counter; }
    const DateTime& date() const { return _date; }
    DateTime now() const { return _clock(); }
    void setClock(UtcClock clock) { _clock = std::move(clock); }

private:
    uint32_t _tolerance = 1;
    DateTime _date;
    uint32_t _remainderMs = 0;
    uint32_t _counter = 0;
    uint32_t _lastTick = 0;
    bool _valid = false;
    UtcClock _clock;
};
