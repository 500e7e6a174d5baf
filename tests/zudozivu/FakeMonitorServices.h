/*
 * Replaces the monitor's probes and address notices with ones a test controls. services() returns
 * factories that capture the FakeNetwork, and each probe and change source keeps a reference to
 * it, so it must outlive the monitor and all they make. The test queues answers and changes, the
 * monitor's threads use them up under the mutex, and the counters tell how often they probed.
 */
#pragma once

#include "Monitor.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Probes that answer from a script and address changes that a test makes, shared by every probe and
// change source the monitor creates.
struct FakeNetwork {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<bool> answers; // then `fallback`
    bool fallback = true;
    std::chrono::milliseconds probeTime{0};
    int probes = 0;
    int probeObjects = 0;
    int pendingChanges = 0;
    // Read without the mutex, so set it before the monitor starts.
    bool changesAvailable = true;

    // While a monitor runs: its probes read the answer on their own threads.
    void setFallback(bool answer) {
        std::lock_guard<std::mutex> guard(mutex);
        fallback = answer;
    }
    void change() {
        std::lock_guard<std::mutex> guard(mutex);
        ++pendingChanges;
        changed.notify_all();
    }
    int probeCount() {
        std::lock_guard<std::mutex> guard(mutex);
        return probes;
    }
    int probeObjectCount() {
        std::lock_guard<std::mutex> guard(mutex);
        return probeObjects;
    }

    // Defined below the two fakes, because making them needs their complete types.
    zudozivu::MonitorServices services();
};

class FakeProbe : public zudozivu::ReachabilityProbe {
public:
    explicit FakeProbe(FakeNetwork& network) : _network(network) {}
    bool Probe() override {
        std::chrono::milliseconds time;
        bool answer;
        {
            std::lock_guard<std::mutex> guard(_network.mutex);
            ++_network.probes;
            time = _network.probeTime;
            answer = _network.answers.empty() ? _network.fallback : _network.answers.front();
            if (!_network.answers.empty())
                _network.answers.pop_front();
        }
        // Sleeps after the lock is released, so a slow probe holds up neither the test nor other
        // probes. The answer is already taken: a setFallback during the sleep counts from the next
        // probe on.
        std::this_thread::sleep_for(time);
        return answer;
    }

private:
    FakeNetwork& _network;
};

class FakeChangeSource : public zudozivu::AddressChangeSource {
public:
    explicit FakeChangeSource(FakeNetwork& network) : _network(network) {}
    bool ok() const override { return _network.changesAvailable; }
    Wait wait(int milliseconds, const platform::net::WakeEvent& stop) override {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        std::unique_lock<std::mutex> lock(_network.mutex);
        // A stop goes before a waiting change, and a change before the timeout. Each call uses up
        // one change, so two calls of change() give two Changed results. Setting the stop event
        // does not signal the condition variable; the 10 ms limit on each wait is what gets it
        // noticed.
        while (!stop.isSet()) {
            if (_network.pendingChanges > 0) {
                --_network.pendingChanges;
                return Wait::Changed;
            }
            if (std::chrono::steady_clock::now() >= end)
                return Wait::TimedOut;
            _network.changed.wait_for(lock, std::chrono::milliseconds(10));
        }
        return Wait::Stopped;
    }

private:
    FakeNetwork& _network;
};

inline zudozivu::MonitorServices FakeNetwork::services() {
    zudozivu::MonitorServices services;
    services.makeProbe = [this] {
        std::lock_guard<std::mutex> guard(mutex);
        ++probeObjects;
        return std::make_unique<FakeProbe>(*this);
    };
    services.makeChangeSource = [this] { return std::make_unique<FakeChangeSource>(*this); };
    return services;
}
