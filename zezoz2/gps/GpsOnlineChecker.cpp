/*
 * Runs a thread, started by the constructor, that polls a service through a callback and, after
 * one full round of answers, calls the load and online callbacks in that order and ends. The
 * callbacks run on that thread. The waits go through the stop event, so a stop cuts them short,
 * but stop() still waits for a callback that is already running.
 */
#include "zezoz2/gps/GpsOnlineChecker.h"

GpsOnlineChecker::GpsOnlineChecker(std::function<bool()> check, std::function<void()> loadMap,
                                   std::function<void()> online, Intervals intervals)
    : _check(std::move(check)), _loadMap(std::move(loadMap)), _online(std::move(online)),
      _intervals(intervals), _thread([this] { runLoop(); }) {}

GpsOnlineChecker::~GpsOnlineChecker() {
    stop();
}

void GpsOnlineChecker::stop() {
    _stop.set();
    if (_thread.joinable()) {
        _thread.join();
    }
}

bool GpsOnlineChecker::answersInARow() {
    for (uint32_t attempt = 0; attempt < _intervals.successes; ++attempt) {
        if (attempt > 0 && _stop.waitFor(_intervals.retry)) {
            return false;
        }
        if (!_check()) {
            return false;
        }
    }
    return true;
}

void GpsOnlineChecker::runLoop() {
    uint32_t wait = _intervals.wait;
    while (!_stop.waitFor(wait)) {
        // With the default intervals the waits run 2000, 4000, 8000 and so on up to 64000.
        if (!answersInARow()) {
            // A service that stays away is asked less and less often.
            wait = _intervals.after(wait);
            continue;
        }
        // A stop may come during the last check, which no wait follows; this poll then keeps the
        // map from loading.
        if (_stop.waitFor(0)) {
            return;
        }
        _loadMap();
        // The stop leaves the settling wait at once.
        if (_stop.waitFor(_intervals.settle)) {
            return;
        }
        _online();
        return;
    }
}
