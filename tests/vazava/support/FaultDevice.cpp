/*
 * Stands between the I/O context and the system device and injects failures there. Reads and
 * writes take the mutex, count the call, try the armed faults in order and pass what is left on
 * through chopped; sync goes straight through. Counting precedes the checks, so failed calls use
 * up numbers too.
 */
#include "support/FaultDevice.h"

#include <cerrno>

#include "vazava/aio/AIOContext.h"

FaultDevice::FaultDevice() {
    AIOContext::instance()->setDevice(this);
}

FaultDevice::~FaultDevice() {
    AIOContext::instance()->setDevice(nullptr);
}

ssize_t FaultDevice::chopped(bool write, int32_t handle, void* buffer, size_t length, uint64_t offset) {
    // Callers hold the mutex. Reads and writes share the flag, so calls alternate: a lone
    // 2500-byte transfer in chunks of 1000 gives EINTR, 1000, EINTR, 1000, EINTR, 500 when
    // retried.
    if (_chunk) {
        if (!_interrupted) {
            _interrupted = true;
            errno = EINTR;
            return -1;
        }
        _interrupted = false;
        length = length < _chunk ? length : _chunk;
    }
    return write ? _system.write(handle, buffer, length, offset)
                 : _system.read(handle, buffer, length, offset);
}

ssize_t FaultDevice::read(int32_t handle, void* buffer, size_t length, uint64_t offset) {
    std::lock_guard<std::mutex> guard(_mutex);
    ++_readCalls;
    if (_failEnd && offset < _failEnd && offset + length > _failBegin) {
        errno = EIO;
        return -1;
    }
    if (_failingReads) {
        --_failingReads;
        errno = EIO;
        return -1;
    }
    return chopped(false, handle, buffer, length, offset);
}

ssize_t FaultDevice::write(int32_t handle, const void* buffer, size_t length, uint64_t offset) {
    std::lock_guard<std::mutex> guard(_mutex);
    ++_writeCalls;
    // A negative _writesLeft means no limit, which is why the countdown below skips it.
    if (_torn || _writesLeft == 0) {
        errno = EIO;
        return -1;
    }
    if (_writesLeft > 0) {
        --_writesLeft;
    }
    if (_sectorTearAt && _writeCalls == _sectorTearAt) {
        _torn = true;
        // Rounds half down to whole sectors: 1536 bytes keep 512, and 512 keep none.
        const size_t kept = length / 2 / 512 * 512;
        if (kept) {
            _system.write(handle, buffer, kept, offset);
        }
        errno = EIO;
        return -1;
    }
    if (_tearAt && _writeCalls == _tearAt) {
        _torn = true;
        length /= 2;
    }
    const ssize_t done = chopped(true, handle, const_cast<void*>(buffer), length, offset);
    if (done > 0) {
        _writes.push_back({true, offset, static_cast<size_t>(done)});
    }
    return done;
}

int32_t FaultDevice::sync(int32_t handle) {
    return _system.sync(handle);
}

std::vector<FaultDevice::Transfer> FaultDevice::writes() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _writes;
}

// _writeCalls is kept, so tear points go on counting from construction.
void FaultDevice::clearLog() {
    std::lock_guard<std::mutex> guard(_mutex);
    _writes.clear();
    _readCalls = 0;
}
