/*
 * Joins a Date and a Time into one value and gives it arithmetic, order, text and byte forms.
 * Arithmetic works on seconds since 1970 counted from the fields as they stand: calendarSeconds
 * makes the count, and addSeconds turns a shifted count back into fields. No zone or daylight rule
 * enters on that path. Comparison and serialization delegate to the two parts, date first.
 */
#include "basekit/DateTime.h"

#include "basekit/Buffer.h"
#include "basekit/Calendar.h"

namespace {
constexpr int64_t kSecondsPerDay = 86400;

// Constant-initialised, so invalid() can be used even by static objects that are constructed
// before the dynamic initialisation of this unit.
constinit const DateTime invalidDateTime;

const char* nameOrUnknown(const char* const* names, int32_t count, int32_t index) {
    return index >= 0 && index < count ? names[index] : "???";
}
} // namespace

// Both parts come from one instant, so date and time cannot fall on different sides of midnight.
DateTime::DateTime(time_t instant) : _date(instant), _time(instant) {}

DateTime DateTime::now() {
    return DateTime(std::time(nullptr));
}

DateTime DateTime::nowUtc() {
    const time_t instant = std::time(nullptr);
    std::tm utc{};
    // tm_year counts from 1900 and tm_mon from 0, hence the additions below: 124 and 0 become year
    // 2024, month 1.
    gmtime_r(&instant, &utc);
    return DateTime(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, 0);
}

bool DateTime::isDaylightSaving() {
    std::tm local{};
    // tm_isdst is negative when the rule is unknown; that and a failed conversion both answer
    // false.
    return localCalendar(std::time(nullptr), local) && local.tm_isdst > 0;
}

const DateTime& DateTime::invalid() {
    return invalidDateTime;
}

// For example, 1970-01-02 01:00:05 gives 1 * 86400 + 3600 + 0 + 5 = 90005.
int64_t DateTime::calendarSeconds() const {
    return daysFromCivil(getYear(), getMonth(), getDay()) * kSecondsPerDay + getHour() * 3600 +
           getMinute() * 60 + getSecond();
}

DateTime DateTime::addSeconds(int64_t n) const {
    if (_date.getWord() == Date::kInvalidWord || _time.getWord() == Time::kInvalidWord) {
        return DateTime();
    }
    const int64_t seconds = calendarSeconds() + n;
    // Rounding down keeps ofDay within 0 to 86399 before 1970 too: -1 second gives day -1 and
    // ofDay 86399, which is 1969-12-31 23:59:59. Division towards zero would give day 0 and a
    // negative time.
    const int64_t days = floorDivide(seconds, kSecondsPerDay);
    const auto ofDay = static_cast<int32_t>(seconds - days * kSecondsPerDay);
    const CivilDate civil = civilFromDays(days);
    // The range is checked on the calendar's own year, before the cast below narrows it.
    if (civil.year < 0 || civil.year > 0xFFFF) {
        return DateTime();
    }
    // An ofDay of 3725 splits into hour 1, minute 62 % 60 = 2 and second 5.
    return DateTime(static_cast<int32_t>(civil.year), civil.month, civil.day, ofDay / 3600, ofDay / 60 % 60,
                    ofDay % 60, _time.getZone());
}

int64_t DateTime::secondsBetween(const DateTime& other) const {
    return calendarSeconds() - other.calendarSeconds();
}

void DateTime::toString(IFormatable& out) const {
    out.format("%d/%02d/%02d %02d:%02d:%02d", getYear(), getMonth(), getDay(), getHour(), getMinute(),
               getSecond());
}

const char* DateTime::toHttpDate(IFormatable& out) const {
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Weekday 0 is Sunday in the table; months count from 1, so one is subtracted to index theirs.
    out.format("%s, %02d %s %d %02d:%02d:%02d GMT",
               nameOrUnknown(weekdays, 7, Date::dayOfWeek(getYear(), getMonth(), getDay())), getDay(),
               nameOrUnknown(months, 12, getMonth() - 1), getYear(), getHour(), getMinute(), getSecond());
    return out.getString();
}

bool DateTime::equals(const DateTime& other) const {
    return _date.equals(other._date) && _time.equals(other._time);
}

// The time decides only between equal dates.
bool DateTime::lessThan(const DateTime& other) const {
    return _date.lessThan(other._date) || (_date.equals(other._date) && _time.lessThan(other._time));
}

bool DateTime::greaterThan(const DateTime& other) const {
    return _date.greaterThan(other._date) || (_date.equals(other._date) && _time.greaterThan(other._time));
}

// Both parts are read into locals first, so a read that throws leaves this value unchanged.
void DateTime::deserializeAt(Buffer& buffer, int32_t offset) {
    Date date;
    Time time;
    date.deserializeAt(buffer, offset);
    time.deserializeAt(buffer, offset + Date::kSerializedSize);
    _date = date;
    _time = time;
}

// The position moves only after the read has succeeded.
void DateTime::deserialize(Buffer& buffer) {
    deserializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + kSerializedSize);
}

// The eight bytes are assembled first and written in one call. Only the date's encoding depends on
// the buffer's byte order.
void DateTime::serializeAt(Buffer& buffer, int32_t offset) const {
    uint8_t bytes[kSerializedSize];
    _date.encode(bytes, buffer.order());
    _time.encode(bytes + Date::kSerializedSize);
    buffer.writeAt(offset, bytes, kSerializedSize);
}

void DateTime::serialize(Buffer& buffer) const {
    serializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + kSerializedSize);
}
