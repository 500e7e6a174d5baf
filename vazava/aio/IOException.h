#pragma once

#include <cstdint>

#include "basekit/Exception.h"

// The failure of one read or write: the last system error with the handle, offset and length of the
// transfer.
class IOException : public SystemException {
public:
    IOException(const char* className, const char* file, int32_t line, const char* function, int32_t handle,
                uint64_t offset, uint32_t length);
    IOException(const IOException& other) = default;

    int32_t handle() const { return _handle; }
    uint64_t offset() const { return _offset; }
    uint32_t length() const { return _length; }

private:
    int32_t _handle;
    uint64_t _offset;
    uint32_t _length;
};
