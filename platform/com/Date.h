#pragma once

#include "platform/com/Types.h"

namespace platform::com {

// The parts of an OLE DATE (days since 1899-12-30, the fraction the time of day; negative values
// count the day backwards and the time forwards).
struct DateParts {
    int year = -1;
    int month = -1;
    int day = -1;
    int hour = -1;
    int minute = -1;
    int second = -1;
};

// Rounded to the nearest second; a value outside the years 100 to 9999 gives -1 in every part.
DateParts dateToParts(DATE value);
// The DATE of the parts; 0 when a part is out of range or the year is outside 100 to 9999.
DATE partsToDate(const DateParts& parts);

} // namespace platform::com
