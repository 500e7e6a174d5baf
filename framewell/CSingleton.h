#pragma once

#include "CMonitor.h"

#include <atomic>

// The process-wide instance of T: created by the first caller under one lock, read without
// locking afterwards, deleted by destroyInstance (when the library is unloaded).
template <class T> class CSingleton {
public:
    static T* instance() {
        T* existing = _instance.load(std::memory_order_acquire);
        if (existing != nullptr)
            return existing;
        CMonitor::Owner owner(_monitor);
        existing = _instance.load(std::memory_order_relaxed);
        if (existing == nullptr) {
            existing = new T();
            _instance.store(existing, std::memory_order_release);
        }
        return existing;
    }

    static void destroyInstance() {
        CMonitor::Owner owner(_monitor);
        delete _instance.exchange(nullptr);
    }

protected:
    CSingleton() = default;

private:
    static inline std::atomic<T*> _instance{nullptr};
    static inline CMonitor _monitor;
};
