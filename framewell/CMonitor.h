/*
 * Lets a thread that already holds the lock take it again without deadlock; an Owner unlocks when
 * its scope ends.
 */
#pragma once

#include <mutex>

// A re-entrant lock and its scoped owner.
class CMonitor {
public:
    CMonitor() = default;
    CMonitor(const CMonitor&) = delete;
    CMonitor& operator=(const CMonitor&) = delete;

    class Owner {
    public:
        explicit Owner(CMonitor& monitor) : _lock(monitor._mutex) {}

    private:
        std::lock_guard<std::recursive_mutex> _lock;
    };

private:
    std::recursive_mutex _mutex;
};
