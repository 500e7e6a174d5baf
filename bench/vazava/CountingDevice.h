/*
 * Passes I/O through to a POSIX device and keeps running totals that nothing here resets, so one
 * device spanning several runs yields their sum.
 */
#pragma once

#include <atomic>
#include <cstdint>

#include "vazava/aio/IODevice.h"

// The system's calls, counting the bytes the storage reads and writes and the syncs it asks for.
class CountingDevice : public IIODevice {
public:
    ssize_t read(int32_t handle, void* buffer, size_t length, uint64_t offset) override {
        const ssize_t done = _posix.read(handle, buffer, length, offset);
        // Only positive results count: a -1 cast to uint64_t would take one off the total.
        if (done > 0) readBytes += static_cast<uint64_t>(done);
        return done;
    }
    ssize_t write(int32_t handle, const void* buffer, size_t length, uint64_t offset) override {
        const ssize_t done = _posix.write(handle, buffer, length, offset);
        if (done > 0) writtenBytes += static_cast<uint64_t>(done);
        return done;
    }
    int32_t sync(int32_t handle) override {
        // Counted before the call, so a failed sync counts too.
        ++syncs;
        return _posix.sync(handle);
    }
    std::atomic<uint64_t> readBytes{0};
    std::atomic<uint64_t> writtenBytes{0};
    std::atomic<uint64_t> syncs{0};

private:
    PosixIODevice _posix;
};
