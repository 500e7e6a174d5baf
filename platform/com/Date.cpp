/*
 * Converts OLE dates to calendar parts and back. Both ways pass through a day count from
 * 1970-01-01, shifted by kEpochOffset to the 1899-12-30 origin, while the time of day is handled
 * apart as whole seconds.
 */
#include "platform/com/Date.h"

#include <cmath>

namespace platform::com {

namespace {

constexpr double kMinDate = -657434.0;       // 100-01-01
constexpr double kMaxDate = 2958465.99999;  // 9999-12-31 23:59:59

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian).
long daysFromCivil(long y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day falls at the year's end: January and February
    // belong to the year before.
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0: March 1 gives 0, April 1 gives (153 + 2) / 5 = 31.
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void civilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Comes to -25569, so DATE 25569 is 1970-01-01.
const long kEpochOffset = daysFromCivil(1899, 12, 30);

} // namespace

DateParts dateToParts(DATE value) {
    DateParts parts;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(value >= kMinDate && value <= kMaxDate)) {
        return parts;
    }
    // Negative dates count whole days backwards while the fraction still runs forwards in the day.
    double days = std::trunc(value);
    double fraction = std::fabs(value - days);
    long long seconds = std::llround(fraction * 86400.0);
    long dayNumber = static_cast<long>(days);
    if (seconds >= 86400) {
        seconds -= 86400;
        dayNumber += value < 0 ? -1 : 1;
    }
    civilFromDays(kEpochOffset + dayNumber, parts.year, parts.month, parts.day);
    if (parts.year < 100 || parts.year > 9999) {
        return DateParts{};
    }
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    return parts;
}

DATE partsToDate(const DateParts& p) {
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 || p.day > kDays[p.month - 1] ||
        p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59) {
        return 0;
    }
    bool leap = (p.year % 4 == 0 && p.year % 100 != 0) || p.year % 400 == 0;
    // The table allows 29 for February, so the leap rule decides here: 1900-02-29 is refused,
    // 2000-02-29 passes.
    if (p.month == 2 && p.day == 29 && !leap) {
        return 0;
    }
    double days = static_cast<double>(daysFromCivil(p.year, p.month, p.day) - kEpochOffset);
    double time = (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
    // Before the origin the time is subtracted: 1899-12-29 06:00 is -1 - 0.25 = -1.25, which
    // dateToParts reads back as the same moment.
    return days >= 0 ? days + time : days - time;
}

} // namespace platform::com
