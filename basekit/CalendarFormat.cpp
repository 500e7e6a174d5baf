/*
 * Formats dates and times by filling a std::tm and passing it to strftime. The weekday and day of
 * the year are computed here, because strftime takes them from the record and does not derive
 * them. Before that call, each "%p" in the format is replaced by the program's own half-day name.
 */
#include "basekit/CalendarFormat.h"

#include <ctime>

#include "basekit/Calendar.h"
#include "platform/sys/HalfDayNames.h"

namespace {
constexpr size_t kTextSize = 64;

std::tm calendarRecord(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                       int32_t second) {
    std::tm record{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    record.tm_year = year - 1900;
    record.tm_mon = month - 1;
    record.tm_mday = day;
    record.tm_hour = hour;
    record.tm_min = minute;
    record.tm_sec = second;
    record.tm_wday = Date::dayOfWeek(year, month, day);
    // Counted from 0: 1 March 2024 gives 31 + 29 = 60.
    record.tm_yday = static_cast<int>(daysFromCivil(year, month, day) - daysFromCivil(year, 1, 1));
    record.tm_isdst = -1;
    return record;
}

// The format with each "%p" replaced by the program's name of the record's half of the day.
std::string withHalfDayName(const char* format, const std::tm& record) {
    std::string result;
    for (const char* at = format; *at != '\0'; ++at) {
        if (at[0] == '%' && at[1] == 'p') {
            for (const char c : platform::sys::halfDayName(record.tm_hour)) {
                // A percent sign in the name is doubled, or strftime would take it for the start
                // of a conversion.
                result += c == '%' ? "%%" : std::string(1, c);
            }
            ++at;
        } else {
            result += at[0];
            if (at[0] == '%' && at[1] != '\0') {
                // Copies the character after the percent sign in the same step, so "%%p" remains a
                // literal percent sign followed by p.
                result += *++at;
            }
        }
    }
    return result;
}

std::string formatRecord(const char* format, const std::tm& record) {
    if (format == nullptr) {
        return std::string();
    }
    char text[kTextSize];
    const size_t length = std::strftime(text, sizeof text, withHalfDayName(format, record).c_str(), &record);
    // strftime returns 0 when the text does not fit and leaves the array unspecified, so only the
    // returned length is used.
    return std::string(text, length);
}
} // namespace

std::string formatDate(const char* format, const Date& date) {
    return formatRecord(format, calendarRecord(date.getYear(), date.getMonth(), date.getDay(), 0, 0, 0));
}

std::string formatTime(const char* format, const Time& time) {
    std::tm record = calendarRecord(2000, 1, 1, time.getHour(), time.getMinute(), time.getSecond());
    // Replaces the computed weekday, which is 6 because 1 January 2000 was a Saturday.
    record.tm_wday = 0;
    return formatRecord(format, record);
}

std::string formatDateTime(const char* format, const DateTime& dateTime) {
    return formatRecord(format,
                        calendarRecord(dateTime.getYear(), dateTime.getMonth(), dateTime.getDay(),
                                       dateTime.getHour(), dateTime.getMinute(), dateTime.getSecond()));
}
