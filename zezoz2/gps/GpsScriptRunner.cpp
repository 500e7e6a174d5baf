/*
 * Takes scripts queued by other threads and passes them to the run function on a thread of its
 * own, which wakes once per interval. The mutex guards the queue, and the event ends the wait
 * early. Stopping drops the scripts still queued.
 */
#include "zezoz2/gps/GpsScriptRunner.h"

GpsScriptRunner::GpsScriptRunner(Run run, uint32_t interval)
    : _run(std::move(run)), _interval(interval), _thread([this] { runLoop(); }) {}

GpsScriptRunner::~GpsScriptRunner() {
    stop();
}

void GpsScriptRunner::queue(std::wstring script) {
    std::lock_guard lock(_mutex);
    _scripts.push_back(std::move(script));
}

size_t GpsScriptRunner::queued() const {
    std::lock_guard lock(_mutex);
    return _scripts.size();
}

void GpsScriptRunner::stop() {
    {
        std::lock_guard lock(_mutex);
        _scripts.clear();
    }
    _stop.set();
    if (_thread.joinable()) {
        _thread.join();
    }
}

void GpsScriptRunner::runLoop() {
    while (!_stop.waitFor(_interval)) {
        std::wstring script;
        {
            std::lock_guard lock(_mutex);
            if (_scripts.empty()) {
                continue;
            }
            script = std::move(_scripts.front());
            _scripts.pop_front();
        }
        // Called outside the lock, so a slow script does not hold up queue().
        _run(script);
    }
}
