#pragma once

#include <cstdint>
#include <ctime>

#include "basekit/Date.h"
#include "basekit/Time.h"

// A Date followed by a Time. The default value has both parts invalid.
class DateTime : public IComparable<DateTime>, public IStringConvertable, public ISerializable {
public:
    static constexpr int32_t kSerializedSize = Date::kSerializedSize + Time::kSerializedSize;

    constexpr DateTime() = default;
    constexpr DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                       int32_t zoneSeconds)
        : _date(year, month, day), _time(hour, minute, second, zoneSeconds) {}
    constexpr DateTime(const Date& date, const Time& time) : _date(date), _time(time) {}
    // The local date and time of an instant, with the local zone's standard offset.
    explicit DateTime(time_t instant);
    DateTime(const DateTime& other) = default;
    DateTime& operator=(const DateTime& other) = default;

    // Local date and time now; the zone is the local standard offset (positive east of Greenwich).
    static DateTime now();
    // UTC date and time now, zone 0.
    static DateTime nowUtc();
    // Whether daylight saving time is in force now.
    static bool isDaylightSaving();
    // The process-wide value with both parts invalid.
    static const DateTime& invalid();

    Date getDate() const { return _date; }
    Time getTime() const { return _time; }
    int32_t getYear() const { return _date.getYear(); }
    int32_t getMonth() const { return _date.getMonth(); }
    int32_t getDay() const { return _date.getDay(); }
    int32_t getHour() const { return _time.getHour(); }
    int32_t getMinute() const { return _time.getMinute(); }
    int32_t getSecond() const { return _time.getSecond(); }

    // The date-time n seconds later (earlier for negative n), normalised through the calendar, zone kept;
    // the invalid value when either part is invalid or the result's year lies outside 0-65535.
    DateTime addSeconds(int64_t n) const;
    // This minus other in seconds, both taken as plain calendar values (zones ignored).
    int64_t secondsBetween(const DateTime& other) const;

    // "%d/%02d/%02d %02d:%02d:%02d".
    void toString(IFormatable& out) const override;
    // "Sun, 07 Jan 2024 08:09:10 GMT" from the fields as they are (no zone conversion); returns out's text.
    const char* toHttpDate(IFormatable& out) const;

    bool equals(const DateTime& other) const override;
    bool lessThan(const DateTime& other) const override;
    bool greaterThan(const DateTime& other) const override;
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.equals(b); }
    friend bool operator<(const DateTime& a, const DateTime& b) { return a.lessThan(b); }

    // Eight bytes: the Date, then the Time.
    int32_t getSerializedSize() const override { return kSerializedSize; }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override;

private:
    // Seconds since 1970-01-01 00:00:00 of the fields as a calendar value.
    int64_t calendarSeconds() const;

    Date _date;
    Time _time;
};
