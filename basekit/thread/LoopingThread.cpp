/*
 * Repeats a subclass's runOnce on a system thread of its own until a stop is asked for.
 * Controlling threads change the state under the mutex, and the loop reads it there between two
 * passes, sleeping on the condition while paused. A loop started on demand gets its system thread
 * from wake instead of from start.
 */
#include "basekit/thread/LoopingThread.h"

#include "basekit/DebugOutput.h"
#include "basekit/Exception.h"

LoopingThread::LoopingThread(const char* name, int32_t hookA, int32_t hookB) : Thread(name, hookA, hookB) {}

// The state is Running from here on, so that a pause asked for before the thread runs holds.
void LoopingThread::start() {
    _stopRequested = false;
    {
        MutexLock guard(_mutex);
        _state = Running;
        _waiting = false;
    }
    Thread::start();
}

void LoopingThread::startOnDemand() {
    _stopRequested = false;
    MutexLock guard(_mutex);
    _state = Running;
    _waiting = true;
}

void LoopingThread::wake() {
    MutexLock guard(_mutex);
    if (!_waiting || _stopRequested) {
        return;
    }
    _waiting = false;
    try {
        Thread::start();
    } catch (const Exception& exception) {
        debugPrintException(exception);
        _state = Idle;
    }
}

void LoopingThread::run() {
    onStart();
    while (!_stopRequested) {
        {
            // The lock ends before runOnce, so a pause or stop need not wait for the pass in
            // progress.
            MutexLock guard(_mutex);
            while (_state == Paused && !_stopRequested) {
                _resumed.wait();
            }
            if (_stopRequested) {
                break;
            }
        }
        runOnce();
    }
    onStop();
    _state = Idle;
}

void LoopingThread::stop() {
    _stopRequested = true;
    MutexLock guard(_mutex);
    if (_waiting) {
        // No thread ever ran: nothing is left to end.
        _waiting = false;
        _state = Idle;
    } else if (_state == Paused) {
        // A paused loop sleeps on the condition, so it must be woken to see the stop flag; it then
        // leaves without another runOnce.
        _state = Running;
        _resumed.notify();
    }
}

void LoopingThread::pause() {
    MutexLock guard(_mutex);
    if (!_stopRequested && _state == Running) {
        _state = Paused;
    }
}

void LoopingThread::resume() {
    MutexLock guard(_mutex);
    if (_state == Paused) {
        _state = Running;
        _resumed.notify();
    }
}
