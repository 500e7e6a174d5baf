#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>

#include "basekit/thread/Event.h"

// The online checker's waits in milliseconds: before the first round of checks, between the checks of a
// round, and for the loaded map to settle; the answers a round needs; and the longest wait before a
// round, to which the wait doubles after each failed round.
struct GpsOnlineIntervals {
    uint32_t wait = 2000;
    uint32_t retry = 500;
    uint32_t successes = 3;
    uint32_t settle = 10000;
    uint32_t longestWait = 64000;

    // The wait before the round after a failed one that waited so long.
    uint32_t after(uint32_t waited) const { return std::max(std::min(waited, longestWait / 2) * 2, wait); }
};

// The GPS panel's online checker, run while the map service does not answer and the page is shown: a
// thread that waits, checks the service until it answers the given number of times in a row, waiting
// longer after each failed round, has the map loaded, waits for it to settle and then tells that the map
// is online, once.
class GpsOnlineChecker {
public:
    using Intervals = GpsOnlineIntervals;

    GpsOnlineChecker(std::function<bool()> check, std::function<void()> loadMap, std::function<void()> online,
                     Intervals intervals = {});
    ~GpsOnlineChecker();
    GpsOnlineChecker(const GpsOnlineChecker&) = delete;
    GpsOnlineChecker& operator=(const GpsOnlineChecker&) = delete;

    // Ends the thread and waits for it.
    void stop();
    // Asks the thread to end without waiting: nothing is loaded or told after it.
    void requestStop() { _stop.set(); }

private:
    void runLoop();
    bool answersInARow();

    std::function<bool()> _check;
    std::function<void()> _loadMap;
    std::function<void()> _online;
    Intervals _intervals;
    Event _stop;
    std::thread _thread;
};
