#include "platform/sys/SystemError.h"

#include <cerrno>
#include <cstring>

namespace platform::sys {

int32_t lastSystemError() { return errno; }

std::string systemErrorText(int32_t code) {
    if (code <= 0) {
        return "";
    }
    char text[256];
    // GNU strerror_r answers a pointer that may or may not be the buffer.
    const char* message = strerror_r(code, text, sizeof text);
    if (!message || std::strncmp(message, "Unknown error", 13) == 0) {
        return "";
    }
    return message;
}

} // namespace platform::sys
