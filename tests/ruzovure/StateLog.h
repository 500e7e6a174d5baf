/*
 * Helpers for checking what callbacks did on other threads. Callbacks add entries to a log under
 * its mutex, and the test waits for a count or takes a copy; conditions outside a log are polled.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What a callback was told, on which thread; waited on with generous time-outs.
template <typename Entry> class EventLog {
public:
    void Add(Entry entry) {
        {
            std::lock_guard lock(_mutex);
            _entries.push_back(std::move(entry));
        }
        _changed.notify_all();
    }
    // Returns a copy, so the caller can go through it while callbacks go on adding.
    std::vector<Entry> All() const {
        std::lock_guard lock(_mutex);
        return _entries;
    }
    size_t Count() const {
        std::lock_guard lock(_mutex);
        return _entries.size();
    }
    bool WaitForCount(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
        std::unique_lock lock(_mutex);
        // Tests the size directly: Count would lock the mutex that is already held here.
        return _changed.wait_for(lock, timeout, [&] { return _entries.size() >= count; });
    }

private:
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<Entry> _entries;
};

inline std::string CurrentThreadName() {
    // Linux thread names have at most 15 characters and a terminator, so the buffer holds any of
    // them.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Waits until the condition holds, looking every 10 ms.
inline bool Eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
