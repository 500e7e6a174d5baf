#pragma once

#include <cstdint>
#include <functional>

namespace platform::sys {

// Milliseconds since an arbitrary start, truncated to 32 bits: it wraps after about 49.7 days, so
// compare ticks only through their unsigned difference.
uint32_t getTickCount();

// Tests put a clock of their own in place of the monotonic one; an empty function restores it.
using TickSource = std::function<uint32_t()>;
void setTickSource(TickSource source);

// Milliseconds elapsed from start to now, correct across a wrap.
inline uint32_t ticksSince(uint32_t start, uint32_t now) { return now - start; }

} // namespace platform::sys
