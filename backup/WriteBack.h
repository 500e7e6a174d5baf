#pragma once

#include <cstdint>

// Hands a growing file's data to the device in steps while it is written, so that its closing sync
// waits only for the rest.
class WriteBack {
public:
    static constexpr uint64_t kStep = 8 * 1024 * 1024;

    // The file now holds its data up to the end: starts the device's writing of the step(s) not yet
    // started.
    void written(int32_t descriptor, uint64_t end);
    // A rewrite before the end (a header fixed up) takes that part along with the next step.
    void rewound(uint64_t position);

private:
    uint64_t _started = 0;
};
