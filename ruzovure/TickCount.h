#pragma once

#include <cstdint>
#include <functional>

// Milliseconds since system start, truncated to 32 bits: it wraps after about 49.7 days.
uint32_t SystemTickCount();

using TickCountSource = std::function<uint32_t()>;
