/*
 * Returns a millisecond tick count from the monotonic clock, or from a replacement source if one
 * is set.
 */
#include "platform/sys/TickClock.h"

#include <ctime>
#include <mutex>

namespace platform::sys {
namespace {
std::mutex sourceMutex;
TickSource source;

uint32_t monotonicTicks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}
} // namespace

uint32_t getTickCount() {
    {
        std::lock_guard<std::mutex> guard(sourceMutex);
        if (source) {
            // Runs with sourceMutex held, so the source must not call getTickCount or
            // setTickSource itself.
            return source();
        }
    }
    return monotonicTicks();
}

void setTickSource(TickSource next) {
    std::lock_guard<std::mutex> guard(sourceMutex);
    source = std::move(next);
}

} // namespace platform::sys
