#pragma once

#include <cstdint>

#include "basekit/Exception.h"

// A request named a connection handle that no session of the facade holds.
class InvalidSessionHandleException : public Exception {
public:
    InvalidSessionHandleException(int32_t line, const char* function);
};

// The client's packet analyzer could not build the requested packet. The facade that throws names its own
// source path.
class UnsupportedPacketException : public Exception {
public:
    UnsupportedPacketException(const char* file, int32_t line, const char* function);
};
