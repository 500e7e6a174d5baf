#pragma once

#include <atomic>

#include "basekit/thread/Mutex.h"

// Marker base of process-wide singletons. Each instance joins a process-wide list; at process end the
// list deletes its instances in the order they were created.
class ISingleton {
public:
    ISingleton();
    ISingleton(const ISingleton&) = delete;
    ISingleton& operator=(const ISingleton&) = delete;
    virtual ~ISingleton() = default;
};

// Double-checked creation on first use under the class's own mutex:
//   static Foo* getInstance() { return singletonInstance<Foo>(); }
// T must derive from ISingleton and be default-constructible by this function (befriend it if needed).
template <class T>
T* singletonInstance() {
    static std::atomic<T*> instance{nullptr};
    static Mutex classMutex;
    T* current = instance.load(std::memory_order_acquire);
    if (current) {
        return current;
    }
    MutexLock guard(classMutex);
    current = instance.load(std::memory_order_relaxed);
    if (!current) {
        current = new T();
        instance.store(current, std::memory_order_release);
    }
    return current;
}
