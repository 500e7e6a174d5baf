#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "appdata/ConnectionItem.h"
#include "quvelcallback2/logging/CallbackLog.h"

// What an event gives the main program: the command line that starts it on the event's recorder, and the
// block that a drag of the event carries.
namespace EventHandOver {
// The drag format of connection items between the suite's programs.
constexpr const char* kItemMimeType = ConnectionItem::kMimeType;

// The argv elements that start the main program on the event, live or in playback at the event's time.
std::vector<std::string> commandLineOf(const CallbackLog& record, bool playback);
// The drag block of the event: magic, kind 3, its site (ports +0, +1, +2) and time, little-endian.
std::vector<uint8_t> dragBlockOf(const CallbackLog& record);
} // namespace EventHandOver
