/*
 * Watches reachability with up to two worker threads that share one stop event. Starting probes
 * once on the calling thread, reports the result, and launches a poll thread if the target did not
 * answer, then the monitor thread. The monitor thread probes again after each address change and
 * restarts polling on failure; the poll thread ends at the first success. Stopping sets the event
 * and joins both.
 */
#include "Monitor.h"

#include "NotifyWindow.h"
#include "ResultCodes.h"

#include <chrono>

namespace zudozivu {

namespace {
constexpr int kChangeWaitMs = 300000;
constexpr int kSettleMs = 3000;
constexpr int kPollWaitMs = 5;
constexpr auto kProbeSpan = std::chrono::milliseconds(1000);
} // namespace

Monitor::Monitor(MonitorServices services, const NotifyWindow& window)
    : _services(std::move(services)), _window(window) {}

Monitor::~Monitor() {
    Stop();
}

template <class Procedure> Monitor::Worker Monitor::start(Procedure procedure) {
    Worker worker;
    worker.finished = std::make_shared<std::atomic<bool>>(false);
    worker.thread = std::thread([procedure = std::move(procedure), finished = worker.finished]() mutable {
        procedure();
        // Set as the worker's last act, so that join can serve messages until then and the real
        // join is brief.
        finished->store(true);
    });
    return worker;
}

void Monitor::join(Worker& worker) {
    if (!worker.thread.joinable())
        return;
    // The thread may be blocked in a send to a window of this thread.
    while (!worker.finished->load()) {
        _window.serveSentMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.thread.join();
}

void Monitor::report(uintptr_t window, bool reachable) const {
    _window.send(window, kReachabilityMessage, reachable ? 1 : 0, 0);
}

std::shared_ptr<platform::net::WakeEvent> Monitor::StartMonitor(uintptr_t notifyWindow) {
    Stop();
    _stop = std::make_shared<platform::net::WakeEvent>();
    const bool reachable = _services.makeProbe()->Probe();
    report(notifyWindow, reachable);
    // The poll starts before the monitor thread exists, so the two never touch _poll at the same
    // time.
    if (!reachable)
        startPoll(notifyWindow, _stop);
    _monitor = start([this, notifyWindow, stop = _stop] { MonitorThread(notifyWindow, stop); });
    return _stop;
}

void Monitor::Stop() {
    if (_stop)
        _stop->set();
    // The monitor thread goes first because it may still start a poll; after it has ended, _poll
    // no longer changes. A poll started that late sees the set event at its first wait.
    join(_monitor);
    join(_poll);
}

void Monitor::startPoll(uintptr_t window, const std::shared_ptr<platform::net::WakeEvent>& stop) {
    if (_poll.thread.joinable() && !_poll.finished->load())
        return; // the running one goes on until the target answers
    // A finished thread must still be joined, since assigning over a joinable std::thread
    // terminates the process.
    join(_poll);
    _poll = start([this, window, stop] { PollThread(window, stop); });
}

void Monitor::MonitorThread(uintptr_t window, std::shared_ptr<platform::net::WakeEvent> stop) {
    // Each thread makes its own probe, so no probe object is shared between them.
    const auto probe = _services.makeProbe();
    const auto changes = _services.makeChangeSource();
    if (!changes || !changes->ok())
        return;
    for (;;) {
        switch (changes->wait(kChangeWaitMs, *stop)) {
        case AddressChangeSource::Wait::TimedOut:
            continue;
        case AddressChangeSource::Wait::Changed:
            // Lets the addresses settle for 3 seconds before probing; a stop during this wait ends
            // the thread.
            if (stop->wait(kSettleMs))
                return;
            if (probe->Probe()) {
                report(window, true);
            } else {
                report(window, false);
                startPoll(window, stop);
            }
            continue;
        default:
            return;
        }
    }
}

void Monitor::PollThread(uintptr_t window, std::shared_ptr<platform::net::WakeEvent> stop) {
    const auto probe = _services.makeProbe();
    for (;;) {
        if (stop->wait(kPollWaitMs))
            return;
        const auto began = std::chrono::steady_clock::now();
        if (probe->Probe()) {
            report(window, true);
            return;
        }
        report(window, false);
        // A probe that fails at once still takes its second, so that the window is not flooded.
        const auto left = kProbeSpan - (std::chrono::steady_clock::now() - began);
        // A probe that failed after 200 ms waits about 800 ms more; one that used its full second
        // goes straight to the next round.
        if (left > left.zero() &&
            stop->wait(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count())))
            return;
    }
}

} // namespace zudozivu
