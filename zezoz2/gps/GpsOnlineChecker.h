#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "basekit/thread/Event.h"

// The online checker's waits in milliseconds: before each round of checks, between the checks of a
// round, and for the loaded map to settle; and the answers a round needs.
struct GpsOnlineIntervals {
    uint32_t wait = 2000;
    uint32_t retry = 500;
    uint32_t successes = 3;
    uint32_t settle = 10000;
};

// The GPS panel's online checker, started while the map service does not answer: a thread that waits,
// checks the service until it answers the given number of times in a row, has the map loaded, waits for
// it to settle and then tells that the map is online, once.
class GpsOnlineChecker {
public:
    using Intervals = GpsOnlineIntervals;

    GpsOnlineChecker(std::function<bool()> check, std::function<void()> loadMap, std::function<void()> online,
                     Intervals intervals = {});
    ~GpsOnlineChecker();
    GpsOnlineChecker(const GpsOnlineChecker&) = delete;
    GpsOnlineChecker& operator=(const GpsOnlineChecker&) = delete;

    void stop();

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
