#pragma once

#include <cstdint>

#include "basekit/Exception.h"
#include "basekit/socket/SocketErrorMessage.h"

// A host that cannot be resolved to an IPv4 address. The message is the given text, or the system's text
// for the code when none is given.
class SocketAddressException : public Exception {
public:
    SocketAddressException(const char* className, const char* file, int32_t line, const char* function,
                           int32_t code, const char* text);

    const char* getMessage() const override { return _message.getText(); }

private:
    SocketErrorMessage _message;
};
