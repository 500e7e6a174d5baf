/*
 * Answers the morning or afternoon name of an hour from a replaceable process-wide source, with
 * fixed English names as the fallback.
 */
#include "platform/sys/HalfDayNames.h"

#include <mutex>

#include "platform/sys/CodePage.h"

namespace platform::sys {

namespace {
std::mutex lock;
HalfDayNameSource current;

HalfDayNameSource source() {
    const std::lock_guard<std::mutex> guard(lock);
    return current;
}
} // namespace

void setHalfDayNameSource(HalfDayNameSource source) {
    const std::lock_guard<std::mutex> guard(lock);
    current = std::move(source);
}

std::string halfDayName(int hour) {
    const bool afternoon = hour >= 12;
    // Works on a copy taken under the lock, so the source runs unlocked and may itself replace the
    // source.
    const HalfDayNameSource names = source();
    const std::wstring name = names ? names(afternoon) : std::wstring();
    return name.empty() ? std::string(afternoon ? "PM" : "AM") : wideToAnsi(name);
}

} // namespace platform::sys
