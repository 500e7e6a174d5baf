#pragma once

#include <atomic>
#include <cstdint>

#include "basekit/thread/Condition.h"
#include "basekit/thread/Mutex.h"
#include "basekit/thread/Thread.h"

// A thread that calls runOnce until it is stopped, and that can be paused between two calls.
// onStart runs first and onStop last, both on the thread itself. A runOnce that blocks must be woken by
// the subclass's own means for a stop to take effect. The owner stops and joins before destroying it.
class LoopingThread : public Thread {
public:
    enum State : int32_t { Idle = 0, Running = 1, Paused = 2 };

    LoopingThread(const char* name, int32_t hookA, int32_t hookB);

    void run() override;
    // Asks the loop to end after the current runOnce; does not wait (join afterwards).
    virtual void stop();

    void start();
    // As start, but the system thread is made by the first wake(): a loop that is never needed costs no
    // thread. Pauses, resumes and stops before then hold as they would for a started loop.
    void startOnDemand();
    // Makes the system thread of a loop started on demand, once; nothing for any other.
    void wake();
    // Takes effect before the next runOnce.
    void pause();
    void resume();

    int32_t getState() const { return _state.load(); }
    bool isStopRequested() const { return _stopRequested.load(); }

protected:
    virtual void onStart() {}
    virtual void runOnce() {}
    virtual void onStop() {}

private:
    std::atomic<bool> _stopRequested{false};
    std::atomic<int32_t> _state{Idle};
    // Started on demand and its thread not made yet.
    bool _waiting = false;
    Mutex _mutex;
    Condition _resumed{_mutex};
};
