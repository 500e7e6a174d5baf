#pragma once

#include <cstdint>

#include "basekit/socket/SocketAddressException.h"

// A failed address look-up; the code is the look-up's error.
class SocketAddressInfoException : public SocketAddressException {
public:
    SocketAddressInfoException(const char* className, const char* file, int32_t line, const char* function,
                               int32_t code, const char* text);
};
