#pragma once

#include <cstdint>
#include <string>

#include "quvelcallback2/logging/CallbackLog.h"

// The event record of a datagram's bytes: comma-separated fields (a run of commas is one separator,
// leading commas are skipped), the text ending at the first zero byte. Every byte is taken as data.
CallbackLog parseCallbackDatagram(const char* bytes, int32_t size, const std::string& fromIP);
