/*
 * Counts whole seconds from tick differences and moves a date along with them, so a wall-clock
 * jump shifts the date while the counter runs on.
 */
#include "vazava/TimeStampBasis.h"

#include "platform/sys/TickClock.h"

void TimeStampBasis::set(uint32_t counter, uint32_t tolerance) {
    _counter = counter;
    _tolerance = tolerance;
    _remainderMs = 0;
    _date = _clock();
    _lastTick = platform::sys::getTickCount();
    _valid = true;
}

uint32_t TimeStampBasis::advance(bool& changed) {
    const uint32_t now = platform::sys::getTickCount();
    // With 400 ms carried over, 1700 ms more make 2100: two seconds are counted and 100 ms kept.
    const uint64_t elapsed = static_cast<uint64_t>(platform::sys::ticksSince(_lastTick, now)) + _remainderMs;
    const uint32_t whole = static_cast<uint32_t>(elapsed / 1000);
    if (whole > 0) {
        _counter += whole;
        _date = _date.addSeconds(whole);
    }
    _remainderMs = static_cast<uint32_t>(elapsed % 1000);
    _lastTick = now;
    const DateTime wall = _clock();
    if (wall.lessThan(_date) || wall.greaterThan(_date.addSeconds(_tolerance))) {
        _date = wall;
        _remainderMs = 0;
        // The flag is only raised here, so the caller clears it beforehand.
        changed = true;
    }
    return _counter;
}
