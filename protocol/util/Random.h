#pragma once

#include <cstdint>

#include "basekit/thread/ISingleton.h"

// Process-wide source of 32-bit values from the system's cryptographically secure generator.
class Random : public ISingleton {
public:
    static Random* instance();

    // A failure of the generator is not reported.
    uint32_t next();

private:
    Random() = default;
    template <class T> friend T* singletonInstance();
};
