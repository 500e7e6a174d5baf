#pragma once

#include <mutex>

// A re-entrant mutex: the owning thread may lock it again and must unlock it as often.
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    virtual ~Mutex() = default;

    virtual void lock() { _mutex.lock(); }
    void unlock() { _mutex.unlock(); }

private:
    std::recursive_timed_mutex _mutex;
};

// Holds a Mutex for the life of the guard.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : _mutex(mutex) { _mutex.lock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
    ~MutexLock() { _mutex.unlock(); }

private:
    Mutex& _mutex;
};
