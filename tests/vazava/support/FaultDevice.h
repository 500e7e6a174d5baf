#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "vazava/aio/IODevice.h"

// A device in place of the system's calls: it records every transfer and fails on demand.
class FaultDevice : public IIODevice {
public:
    struct Transfer {
        bool write;
        uint64_t offset;
        size_t length;
    };

    // Installs itself for its lifetime.
    FaultDevice();
    FaultDevice(const FaultDevice&) = delete;
    FaultDevice& operator=(const FaultDevice&) = delete;
    ~FaultDevice() override;

    ssize_t read(int32_t handle, void* buffer, size_t length, uint64_t offset) override;
    ssize_t write(int32_t handle, const void* buffer, size_t length, uint64_t offset) override;
    int32_t sync(int32_t handle) override;

    // Writes after the first k succeed no more (EIO).
    void failWritesAfter(uint32_t k) { _writesLeft = k; }
    // Write call k (from 1) stores only its first half and reports that; the next write fails (EIO).
    void tearWrite(uint32_t k) { _tearAt = k; }
    // Write call k (from 1) stores only its first half in whole 512-byte sectors (nothing of a one-sector
    // write) and fails (EIO), as does every write after it: power lost in the middle of a save.
    void tearWriteAtSector(uint32_t k) { _sectorTearAt = k; }
    uint32_t writeCalls() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _writeCalls;
    }
    // Every read that touches [begin, end) fails with EIO (end 0: none).
    void failReadsIn(uint64_t begin, uint64_t end) {
        std::lock_guard<std::mutex> lock(_mutex);
        _failBegin = begin;
        _failEnd = end;
    }
    // The next n reads fail with EIO.
    void failReads(uint32_t n) { _failingReads = n; }
    // Every transfer is interrupted once (EINTR) and then moves at most this many bytes per call.
    void interruptAndChop(size_t chunk) { _chunk = chunk; }

    std::vector<Transfer> writes() const;
    uint32_t readCalls() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _readCalls;
    }
    void clearLog();

private:
    ssize_t chopped(bool write, int32_t handle, void* buffer, size_t length, uint64_t offset);

    PosixIODevice _system;
    mutable std::mutex _mutex;
    std::vector<Transfer> _writes;
    uint32_t _writeCalls = 0;
    uint32_t _readCalls = 0;
    int64_t _writesLeft = -1;
    uint32_t _tearAt = 0;
    uint32_t _sectorTearAt = 0;
    bool _torn = false;
    uint32_t _failingReads = 0;
    uint64_t _failBegin = 0;
    uint64_t _failEnd = 0;
    size_t _chunk = 0;
    bool _interrupted = false;
};
