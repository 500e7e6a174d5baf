/*
 * An abstract run() interface whose implementations can be deleted through a base pointer.
 */
#pragma once

class IRunnable {
public:
    virtual ~IRunnable() = default;
    virtual void run() = 0;
};
