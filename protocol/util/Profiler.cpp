/*
 * Keeps the count, sum and extremes of the amounts passed to add, and the extremes of the gaps
 * between calls, measured with the system tick counter.
 */
#include "protocol/util/Profiler.h"

#include "platform/sys/TickClock.h"

Profiler::Profiler() { reset(); }

Profiler::Profiler(const char* name) : _name(name ? name : "") { reset(); }

void Profiler::reset() {
    _startTick = _lastTick = platform::sys::getTickCount();
    // Starts at the largest value so that a smaller first gap replaces it.
    _minInterval = 0xFFFFFFFF;
    _maxInterval = 0;
    _count = 0;
    _lastAmount = 0;
    _minAmount = 0xFFFFFFFF;
    _maxAmount = 0;
    _total = 0;
}

void Profiler::add(uint32_t amount) {
    const uint32_t now = platform::sys::getTickCount();
    // Unsigned subtraction stays right across one wrap of the counter: from 0xFFFFFFF0 to 0x10
    // gives 32.
    const uint32_t interval = now - _lastTick;
    _lastTick = now;
    if (interval < _minInterval) {
        _minInterval = interval;
    }
    if (interval > _maxInterval) {
        _maxInterval = interval;
    }
    ++_count;
    _lastAmount = amount;
    _total += amount;
    if (amount < _minAmount) {
        _minAmount = amount;
    }
    if (amount > _maxAmount) {
        _maxAmount = amount;
    }
}
