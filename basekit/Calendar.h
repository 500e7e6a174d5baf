#pragma once

#include <cstdint>
#include <ctime>

// Proleptic Gregorian calendar arithmetic on 64-bit day numbers (day 0 is 1970-01-01), valid for every year.
// Months outside 1-12 and days outside their month carry into the neighbouring months and years, as the
// C library's own conversions do.

struct CivilDate {
    int64_t year;
    int32_t month;
    int32_t day;
};

int64_t daysFromCivil(int64_t year, int64_t month, int64_t day);
CivilDate civilFromDays(int64_t days);
// 0 = Sunday to 6 = Saturday.
int32_t weekdayOfDays(int64_t days);
// floor(value / divisor) and the matching remainder in [0, divisor), for a positive divisor.
int64_t floorDivide(int64_t value, int64_t divisor);
int64_t floorRemainder(int64_t value, int64_t divisor);

// The local calendar fields of an instant in the process's time zone (TZ re-read); false when the
// instant cannot be represented.
bool localCalendar(time_t instant, std::tm& out);
// The local zone's standard offset from UTC in seconds, positive east of Greenwich (daylight saving
// not included).
int32_t localZoneOffset();
