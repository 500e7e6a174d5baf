/*
 * Fills a buffer straight from the kernel's getrandom, looping until every byte has arrived.
 */
#include "platform/sys/SecureRandom.h"

#include <cerrno>
#include <cstdint>
#include <sys/random.h>

namespace platform::sys {

bool secureRandom(void* bytes, size_t count) {
    auto* out = static_cast<uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t got = getrandom(out, count, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // getrandom may return fewer bytes than asked, so the rest is requested behind them.
        out += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace platform::sys
