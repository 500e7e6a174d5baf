/*
 * Hands the throw site and code to Exception and builds the message that getMessage answers in
 * _message.
 */
#include "basekit/socket/SocketAddressException.h"

SocketAddressException::SocketAddressException(const char* className, const char* file, int32_t line,
                                               const char* function, int32_t code, const char* text)
    : Exception(className, file, line, function, code, nullptr, nullptr), _message(code, text) {}
