#pragma once

#include <cstdint>

// One transfer of an asynchronous I/O request.
struct AIOControlBlock {
    enum Operation : uint32_t { None = 0, Read = 1, Write = 2 };

    int32_t handle = -1;
    uint32_t operation = None;
    void* buffer = nullptr;
    uint64_t offset = ~0ULL;
    uint32_t length = 0;
};
