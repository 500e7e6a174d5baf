/*
 * Runs each Thread object on a detached POSIX thread and keeps a process-wide map from system
 * identifier to object. The new thread registers itself, runs its target with exceptions caught,
 * unregisters, then clears the running flag and notifies. As a detached thread cannot be joined
 * through pthread_join, join relies on that flag and the condition, both under the object's mutex.
 */
#include "basekit/thread/Thread.h"

#include <cinttypes>
#include <exception>
#include <map>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"
#include "platform/sys/JoinIdleHook.h"

namespace {
// The process-wide map from system thread identifier to Thread, and its mutex.
struct ThreadMap {
    Mutex mutex;
    std::map<uint32_t, Thread*> threads;
};

ThreadMap& threadMap() {
    // Built on first use, so it exists whichever source file's static initialisation asks for it
    // first.
    static ThreadMap map;
    return map;
}

void startHook(int32_t, int32_t) {}

constexpr uint32_t kJoinIdleSliceMs = 5;

// Built during static initialisation, so the map and the NullThread exist before any thread starts.
const bool initialised = (threadMap(), NullThread::instance(), true);
} // namespace

NullThread& NullThread::instance() {
    static NullThread nullThread;
    return nullThread;
}

Thread::Thread(const char* name, int32_t hookA, int32_t hookB)
    : _hookA(hookA), _hookB(hookB), _target(*this), _name(name) {
    (void)initialised;
}

uint32_t Thread::currentSystemId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

void Thread::start() {
    // Held until _running is set. A thread that ends at once needs this mutex to clear the flag,
    // so its false cannot be overwritten by the true below.
    MutexLock guard(_mutex);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    const int rc = pthread_create(&_handle, &attributes, &Thread::threadProcedure, this);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        throw SystemException(EXCEPTION_SITE(SystemException), rc);
    }
    _running = true;
}

void Thread::join() {
    MutexLock guard(_mutex);
    while (_running) {
        const platform::sys::JoinIdleHook idle = platform::sys::joinIdleHook();
        if (!idle) {
            _finished.wait();
            continue;
        }
        // The hook runs unlocked so that the finishing thread can take the mutex meanwhile. The
        // flag is then read again, since that notify may have passed unheard, and the wait is cut
        // to 5 ms so that the hook gets its next turn.
        _mutex.unlock();
        idle();
        _mutex.lock();
        if (_running) {
            _finished.waitTimeout(kJoinIdleSliceMs);
        }
    }
}

bool Thread::isRunning() {
    MutexLock guard(_mutex);
    return _running;
}

Thread& Thread::currentThread() {
    ThreadMap& map = threadMap();
    MutexLock guard(map.mutex);
    const auto found = map.threads.find(currentSystemId());
    return found != map.threads.end() ? *found->second : NullThread::instance();
}

void Thread::sleep(uint32_t milliseconds) {
    // For example 1500 ms becomes 1 s and 500000000 ns. When a signal interrupts nanosleep, it
    // writes the time left into delay, and the loop sleeps just that remainder.
    timespec delay{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&delay, &delay) != 0) {
    }
}

void Thread::yield() { sched_yield(); }

void Thread::runGuarded() {
    // An exception leaving a thread's start function would end the process, so what run throws is
    // caught here and passed to the handler.
    try {
        _target.run();
        debugPrintln("Finishing thread: \"%s\"(ID=%u)", getName(), _id);
    } catch (Exception& exception) {
        debugPrintExceptionln(exception);
        uncaughtExceptionHandler().uncaughtException(*this, exception);
    } catch (const std::exception& exception) {
        StandardException wrapped(exception);
        uncaughtExceptionHandler().uncaughtException(*this, wrapped);
    } catch (...) {
        UnknownException unknown;
        uncaughtExceptionHandler().uncaughtException(*this, unknown);
    }
}

void* Thread::threadProcedure(void* argument) {
    Thread& thread = *static_cast<Thread*>(argument);
    thread._id = currentSystemId();
    ThreadMap& map = threadMap();
    {
        MutexLock guard(map.mutex);
        map.threads[thread._id] = &thread;
    }
    startHook(thread._hookA, thread._hookB);
    debugPrintln("Starting thread: \"%s\"(ID=%u) %" PRIxPTR, thread.getName(), thread._id,
                 reinterpret_cast<uintptr_t>(&thread));
    thread.runGuarded();
    {
        // Unregistering comes before _running is cleared: once join returns the owner may destroy
        // the object, and the map must not point to it by then.
        MutexLock guard(map.mutex);
        map.threads.erase(thread._id);
    }
    MutexLock guard(thread._mutex);
    thread._running = false;
    thread._handle = pthread_t{};
    thread._finished.notify();
    return nullptr;
}
