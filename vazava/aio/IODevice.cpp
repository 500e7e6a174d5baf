/*
 * Forwards positioned reads, writes and data syncs straight to the POSIX calls, leaving short
 * counts and EINTR for AIOContext::transfer to handle.
 */
#include "vazava/aio/IODevice.h"

#include <unistd.h>

ssize_t PosixIODevice::read(int32_t handle, void* buffer, size_t length, uint64_t offset) {
    return ::pread(handle, buffer, length, static_cast<off_t>(offset));
}

ssize_t PosixIODevice::write(int32_t handle, const void* buffer, size_t length, uint64_t offset) {
    return ::pwrite(handle, buffer, length, static_cast<off_t>(offset));
}

int32_t PosixIODevice::sync(int32_t handle) { return ::fdatasync(handle); }
