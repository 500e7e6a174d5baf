#pragma once

#include <cstdint>
#include <string>

namespace platform::sys {

// The calling thread's last system error (errno).
int32_t lastSystemError();
// The system's text for an error code, "" when the system has none.
std::string systemErrorText(int32_t code);

} // namespace platform::sys
