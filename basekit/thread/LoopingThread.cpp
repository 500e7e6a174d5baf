#include "basekit/thread/LoopingThread.h"

LoopingThread::LoopingThread(const char* name, int32_t hookA, int32_t hookB) : Thread(name, hookA, hookB) {}

void LoopingThread::start() {
    _stopRequested = false;
    Thread::start();
}

void LoopingThread::run() {
    _state = Running;
    onStart();
    while (!_stopRequested) {
        {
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
    if (_state == Paused) {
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
