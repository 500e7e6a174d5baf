#pragma once

#include <cstdint>
#include <string>

#include "basekit/Exception.h"

// True when size bytes at offset lie within [0, end).
inline bool fitsWithin(int64_t offset, int64_t size, int64_t end) {
    return offset >= 0 && size >= 0 && offset + size <= end;
}

// An access to bytes that lie outside a buffer's usable range (a read past the limit, a write past the
// capacity); the buffer is left unchanged.
class BufferRangeException : public Exception {
public:
    BufferRangeException(const char* className, const char* file, int32_t line, const char* function,
                         int64_t offset, int64_t size, int64_t end);

    const char* getMessage() const override { return _text.c_str(); }

private:
    std::string _text;
};
