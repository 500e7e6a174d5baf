#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "basekit/thread/Event.h"

// The GPS panel's script runner: a thread that hands the queued scripts, oldest first, to the run
// function, at most one per interval.
class GpsScriptRunner {
public:
    using Run = std::function<void(const std::wstring&)>;
    static constexpr uint32_t kInterval = 100;

    explicit GpsScriptRunner(Run run, uint32_t interval = kInterval);
    ~GpsScriptRunner();
    GpsScriptRunner(const GpsScriptRunner&) = delete;
    GpsScriptRunner& operator=(const GpsScriptRunner&) = delete;

    void queue(std::wstring script);
    size_t queued() const;
    // Empties the queue and ends the thread.
    void stop();

private:
    void runLoop();

    Run _run;
    uint32_t _interval;
    mutable std::mutex _mutex;
    std::deque<std::wstring> _scripts;
    Event _stop;
    std::thread _thread;
};
