#pragma once

#include <string>

#include "basekit/Date.h"
#include "basekit/DateTime.h"
#include "basekit/Time.h"

// strftime-style formatting of the value types. Each result holds at most 63 characters; a result that
// does not fit is empty. Zone fields (%z, %Z) are not supported; "%p" takes the program's half-day names
// (platform/sys/HalfDayNames.h).

// The date at 00:00:00, with its weekday and day of the year.
std::string formatDate(const char* format, const Date& date);
// The time of day on 1 January 2000 (weekday field 0).
std::string formatTime(const char* format, const Time& time);
// All six fields, with the weekday and day of the year.
std::string formatDateTime(const char* format, const DateTime& dateTime);
