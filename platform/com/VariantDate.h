#pragma once

#include "basekit/DateTime.h"
#include "platform/com/Date.h"

namespace platform::com {

// The automation date of a date and time, part by part (the zone is ignored); 0 when the parts make no
// date.
inline DATE toVariantDate(const DateTime& time) {
    return partsToDate({time.getYear(), time.getMonth(), time.getDay(), time.getHour(), time.getMinute(),
                        time.getSecond()});
}

// The date and time of an automation date with zone 0; a part that does not convert is -1.
inline DateTime fromVariantDate(DATE value) {
    const DateParts parts = dateToParts(value);
    return DateTime(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second, 0);
}

} // namespace platform::com
