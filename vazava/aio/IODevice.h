#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// The system calls through which every storage transfer goes; tests put a failing device in its place.
class IIODevice {
public:
    virtual ~IIODevice() = default;
    // As pread(2) and pwrite(2): the bytes transferred, or -1 with errno set.
    virtual ssize_t read(int32_t handle, void* buffer, size_t length, uint64_t offset) = 0;
    virtual ssize_t write(int32_t handle, const void* buffer, size_t length, uint64_t offset) = 0;
    // As fdatasync(2): 0, or -1 with errno set.
    virtual int32_t sync(int32_t handle) = 0;
};

// The system's own calls.
class PosixIODevice : public IIODevice {
public:
    ssize_t read(int32_t handle, void* buffer, size_t length, uint64_t offset) override;
    ssize_t write(int32_t handle, const void* buffer, size_t length, uint64_t offset) override;
    int32_t sync(int32_t handle) override;
};
