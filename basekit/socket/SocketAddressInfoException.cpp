/*
 * Adds no state; the separate type lets a handler tell a failed look-up from other address errors.
 */
#include "basekit/socket/SocketAddressInfoException.h"

SocketAddressInfoException::SocketAddressInfoException(const char* className, const char* file, int32_t line,
                                                       const char* function, int32_t code, const char* text)
    : SocketAddressException(className, file, line, function, code, text) {}
