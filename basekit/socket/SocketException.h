#pragma once

#include <cstdint>

#include "basekit/Exception.h"
#include "basekit/socket/SocketErrorMessage.h"

// A failed socket operation with its socket error code. The message is the given text, or the system's
// text for the code when none is given.
class SocketException : public Exception {
public:
    SocketException(const char* className, const char* file, int32_t line, const char* function, int32_t code,
                    const char* text);

    const char* getMessage() const override { return _message.getText(); }

private:
    SocketErrorMessage _message;
};
