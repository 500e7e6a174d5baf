#pragma once

#include <cstdint>

#include "basekit/thread/Thread.h"

// Lets the other threads run during a long scan of elements: the processor is yielded every few rounds,
// so that a scan does not pay a system call (and, on a busy machine, a trip through the scheduler) for
// every element it passes.
class ScanYield {
public:
    static constexpr uint32_t Rounds = 64;

    void operator()() {
        if (++_rounds % Rounds == 0) {
            Thread::yield();
        }
    }

private:
    uint32_t _rounds = 0;
};
