/*
 * Turns the text of a descriptor number into the bytes waiting on that descriptor, under a size
 * limit. The number is checked first, then the descriptor is drained and closed, and only then is
 * the outcome judged, so a read error or an overlong secret still closes it. The caller's secret
 * is assigned on success alone.
 */
#include "platform/sys/DescriptorSecret.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace platform::sys {

bool readDescriptorSecret(const std::string& number, size_t maxBytes, std::string& secret, std::string& error) {
    char* end = nullptr;
    errno = 0;
    const long descriptor = std::strtol(number.c_str(), &end, 10);
    // Empty text needs its own test because strtol leaves end on the terminator there too. "3x"
    // stops at the x, and a number too large for long sets errno.
    if (number.empty() || *end != '\0' || errno != 0 || descriptor < 0 || descriptor > INT_MAX) {
        error = "The descriptor \"" + number + "\" is not a number.";
        return false;
    }
    const int fd = static_cast<int>(descriptor);
    std::string bytes;
    char chunk[128];
    bool readable = true;
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            readable = false;
            break;
        }
        if (got == 0) {
            break;
        }
        bytes.append(chunk, static_cast<size_t>(got));
        // Reading stops once the limit is passed: with maxBytes 100, a first chunk of 128 bytes
        // ends the loop and is refused below, while exactly 100 bytes are accepted.
        if (bytes.size() > maxBytes) {
            break;
        }
    }
    ::close(fd);
    if (!readable) {
        error = "The descriptor " + number + " cannot be read.";
        return false;
    }
    if (bytes.size() > maxBytes) {
        error = "The secret of descriptor " + number + " is longer than " + std::to_string(maxBytes) + " bytes.";
        return false;
    }
    secret = std::move(bytes);
    return true;
}

} // namespace platform::sys
