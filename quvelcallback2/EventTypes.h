#pragma once

#include <cstdint>
#include <string>

#include "basekit/DateTime.h"

// The event types the recorders announce: the text of their language key ("" for an unknown type) and
// their image in the theme's image list 1 (0 for an unknown type).
std::wstring eventTypeText(int32_t type);
int32_t eventTypeImage(int32_t type);

// An event's time as the event lists show it: the current date and time patterns joined by a space;
// empty for the invalid value (a recorder's date that was no calendar moment).
std::string eventTimeText(const DateTime& dateTime);
