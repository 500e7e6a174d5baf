#pragma once

#include <cstddef>

namespace platform::sys {

// Fills the bytes from the system's cryptographically secure generator; false when it fails.
bool secureRandom(void* bytes, size_t count);

} // namespace platform::sys
