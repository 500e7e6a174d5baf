#pragma once

#include <cstdint>
#include <string>

#include "basekit/Exception.h"

// True when size bytes at offset lie within [0, end).
inline bool fitsWithin(int64_t offset, int64_t size, int64_t end) {
    return offset >= 0 && size >= 0 && offset + size <= end;
}

// A buffer access that was refused: bytes outside the usable range (a read past the limit, a write past
// the capacity) or an operation the buffer's state does not allow. The buffer is left unchanged.
class BufferException : public Exception {
public:
    // size bytes at offset lie outside the end usable bytes.
    BufferException(const char* className, const char* file, int32_t line, const char* function,
                    int64_t offset, int64_t size, int64_t end);
    BufferException(const char* className, const char* file, int32_t line, const char* function,
                    const char* message);

    const char* getMessage() const override { return _text.c_str(); }

private:
    std::string _text;
};
