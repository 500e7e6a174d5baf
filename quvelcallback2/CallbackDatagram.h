#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quvelcallback2/logging/CallbackLog.h"

// The event record of a datagram's bytes: comma-separated fields (a run of commas is one separator,
// leading commas are skipped), the text ending at the first zero byte. Every byte is taken as data;
// missing fields read as empty or 0, and text where a number belongs as 0; a date and time that are no
// calendar moment are kept as no date. None for a datagram that is no event: 1024 bytes or more, or a number
// too large for its field.
std::optional<CallbackLog> parseCallbackDatagram(const char* bytes, int32_t size, const std::string& fromIP);
