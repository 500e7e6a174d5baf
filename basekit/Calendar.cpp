#include "basekit/Calendar.h"

#include <mutex>

int64_t floorDivide(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

int64_t floorRemainder(int64_t value, int64_t divisor) {
    return value - floorDivide(value, divisor) * divisor;
}

int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    year += floorDivide(month - 1, 12);
    month = floorRemainder(month - 1, 12) + 1;
    // Years counted from March, so that the leap day ends the year.
    if (month <= 2) {
        --year;
    }
    const int64_t era = floorDivide(year, 400);
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CivilDate civilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = floorDivide(days, 146097);
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int32_t>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const auto month = static_cast<int32_t>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return CivilDate{year, month, day};
}

int32_t weekdayOfDays(int64_t days) {
    // 1970-01-01 was a Thursday.
    return static_cast<int32_t>(floorRemainder(days + 4, 7));
}

namespace {
// tzset() follows a changed TZ; without one set it reads the zone again each time and replaces the C
// library's zone name and offsets, under a lock of the library that the thread checker cannot see. Our
// own lock orders the calls and the reads of the offset that follow.
std::mutex& zoneMutex() {
    static std::mutex mutex;
    return mutex;
}
} // namespace

bool localCalendar(time_t instant, std::tm& out) {
    const std::lock_guard<std::mutex> hold(zoneMutex());
    tzset();
    return localtime_r(&instant, &out) != nullptr;
}

int32_t localZoneOffset() {
    const std::lock_guard<std::mutex> hold(zoneMutex());
    tzset();
    return static_cast<int32_t>(-timezone);
}
