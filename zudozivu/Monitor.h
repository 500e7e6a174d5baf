#pragma once

#include "platform/net/AddressChangeWatch.h"
#include "platform/net/WakeEvent.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace zudozivu {

class NotifyWindow;

// Tells whether the internet can be reached.
class ReachabilityProbe {
public:
    virtual ~ReachabilityProbe() = default;
    virtual bool Probe() = 0;
};

// Waits for changes to the computer's addresses.
class AddressChangeSource {
public:
    using Wait = platform::net::AddressChangeWatch::Wait;
    virtual ~AddressChangeSource() = default;
    // False when no notices can be had.
    virtual bool ok() const = 0;
    virtual Wait wait(int milliseconds, const platform::net::WakeEvent& stop) = 0;
};

struct MonitorServices {
    std::function<std::unique_ptr<ReachabilityProbe>()> makeProbe;
    std::function<std::unique_ptr<AddressChangeSource>()> makeChangeSource;
};

// The address-change monitor and the poll thread that repeats the probe while the internet cannot
// be reached. Both report to the notify window with message 2034; at most one poll thread runs.
class Monitor {
public:
    Monitor(MonitorServices services, const NotifyWindow& window);
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // Creates the stop event (for the registration record), reports the reachability and starts the
    // threads. A monitor still running is stopped first.
    std::shared_ptr<platform::net::WakeEvent> StartMonitor(uintptr_t notifyWindow);
    // Sets the stop event and waits for every thread, serving the messages they send meanwhile to the
    // calling thread's windows.
    void Stop();

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void MonitorThread(uintptr_t window, std::shared_ptr<platform::net::WakeEvent> stop);
    void PollThread(uintptr_t window, std::shared_ptr<platform::net::WakeEvent> stop);
    void report(uintptr_t window, bool reachable) const;
    void startPoll(uintptr_t window, const std::shared_ptr<platform::net::WakeEvent>& stop);
    template <class Procedure> Worker start(Procedure procedure);
    void join(Worker& worker);

    MonitorServices _services;
    const NotifyWindow& _window;
    std::shared_ptr<platform::net::WakeEvent> _stop;
    Worker _monitor;
    Worker _poll; // started by StartMonitor before the monitor thread, then by the monitor thread only
};

} // namespace zudozivu
