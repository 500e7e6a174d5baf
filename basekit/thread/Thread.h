#pragma once

#include <cstdint>
#include <pthread.h>

#include "basekit/thread/Condition.h"
#include "basekit/thread/IRunnable.h"
#include "basekit/thread/Mutex.h"

// A named system thread. While it runs it is registered in a process-wide map, so code can ask for the
// Thread it runs on. The name is not copied and must outlive the thread. The owner joins before it
// destroys the object.
class Thread : public IRunnable {
public:
    Thread(const char* name, int32_t hookA, int32_t hookB);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() override = default;

    // Does nothing; subclasses override it.
    void run() override {}

    // Throws SystemException when the system refuses the thread.
    void start();
    // Returns once the thread has finished; at once when it never started.
    void join();

    const char* getName() const { return _name ? _name : ""; }
    uint32_t getId() const { return _id; }
    bool isRunning();

    // The Thread registered for the calling system thread, else the NullThread instance.
    static Thread& currentThread();
    static void sleep(uint32_t milliseconds);
    static void yield();

    // The calling system thread's identifier.
    static uint32_t currentSystemId();

private:
    static void* threadProcedure(void* argument);
    void runGuarded();

    bool _running = false;
    pthread_t _handle{};
    Mutex _mutex;
    Condition _finished{_mutex};
    uint32_t _id = 0;
    int32_t _hookA;
    int32_t _hookB;
    IRunnable& _target;
    const char* _name;
};

// The thread of code that runs outside any Thread (the user-interface thread, other libraries' threads).
class NullThread : public Thread {
public:
    NullThread() : Thread("Null", 1, 2) {}
    static NullThread& instance();
};
