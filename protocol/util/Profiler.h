#pragma once

#include <cstdint>
#include <string>

// Counts samples (an amount each) and the time between them, from the last reset.
class Profiler {
public:
    Profiler();
    explicit Profiler(const char* name);
    virtual ~Profiler() = default;

    void reset();
    void restart() { reset(); }
    void add(uint32_t amount);
    // Called when a session is disconnected; keeps the counters.
    void disconnected() {}

    // Milliseconds from the reset to the last sample (or to tick).
    uint32_t elapsed() const { return _lastTick - _startTick; }
    uint32_t elapsedUntil(uint32_t tick) const { return tick - _startTick; }
    double averageInterval() const { return _count ? static_cast<double>(elapsed()) / _count : 0.0; }
    double averageAmount() const { return _count ? static_cast<double>(_total) / _count : 0.0; }
    // total / elapsed per second, 0 when no time has passed.
    double rate() const { return elapsed() ? static_cast<double>(_total) / elapsed() * 1000.0 : 0.0; }

    const std::string& name() const { return _name; }
    uint32_t count() const { return _count; }
    uint32_t total() const { return _total; }
    uint32_t lastAmount() const { return _lastAmount; }
    uint32_t minAmount() const { return _minAmount; }
    uint32_t maxAmount() const { return _maxAmount; }
    uint32_t minInterval() const { return _minInterval; }
    uint32_t maxInterval() const { return _maxInterval; }

private:
    std::string _name;
    uint32_t _startTick = 0;
    uint32_t _lastTick = 0;
    uint32_t _minInterval = 0;
    uint32_t _maxInterval = 0;
    uint32_t _count = 0;
    uint32_t _lastAmount = 0;
    uint32_t _minAmount = 0;
    uint32_t _maxAmount = 0;
    uint32_t _total = 0;
};
