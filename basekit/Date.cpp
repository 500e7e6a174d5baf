/*
 * Converts packed dates to and from local time, day numbers and a four-byte serialized form.
 * Calendar arithmetic turns the fields into a day number, works on that and packs the result
 * again, so month lengths and leap years are left to the calendar functions. The relative
 * serialization methods call the At forms and then advance the buffer's position themselves.
 */
#include "basekit/Date.h"

#include "basekit/Buffer.h"
#include "basekit/ByteOrder.h"
#include "basekit/Calendar.h"

namespace {
// Initialised at compile time, so invalid() can be used even while other static objects are being
// constructed.
constinit const Date invalidDate;

Date fromDays(int64_t days) {
    const CivilDate civil = civilFromDays(days);
    // The word has 16 bits for the year; packing a larger or negative one would silently drop its
    // high bits.
    if (civil.year < 0 || civil.year > 0xFFFF) {
        return Date();
    }
    return Date(static_cast<int32_t>(civil.year), civil.month, civil.day);
}

int64_t daysOf(const Date& date) {
    return daysFromCivil(date.getYear(), date.getMonth(), date.getDay());
}
} // namespace

// Starts as the invalid date and stays so when the conversion fails or the year lies outside 0 to
// 65535.
Date::Date(time_t instant) : Date() {
    std::tm local{};
    if (localCalendar(instant, local) && local.tm_year >= -1900 && local.tm_year <= 0xFFFF - 1900) {
        *this = Date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    }
}

Date Date::today() {
    return Date(std::time(nullptr));
}

const Date& Date::invalid() {
    return invalidDate;
}

bool Date::isLeapYear(int32_t year) {
    // 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t Date::daysInMonth(int32_t year, int32_t month) {
    static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

int32_t Date::dayOfWeek(int32_t year, int32_t month, int32_t day) {
    return weekdayOfDays(daysFromCivil(year, month, day));
}

Date Date::addDays(int32_t n) const {
    // Without this test, the invalid word's fields 65535, 255 and 255 would be normalised like a
    // date, and a large negative n could yield a valid one.
    if (_word == kInvalidWord) {
        return Date();
    }
    // The sum is 64-bit and cannot overflow. 2024/02/28 plus 2 gives 2024/03/01.
    return fromDays(daysOf(*this) + n);
}

int32_t Date::daysBetween(const Date& other) const {
    const int64_t difference = daysOf(*this) - daysOf(other);
    // Even 65536 years are only about 24 million days, so the result fits 32 bits.
    return static_cast<int32_t>(difference < 0 ? -difference : difference);
}

void Date::toString(IFormatable& out) const {
    out.format("%d/%02d/%02d", getYear(), getMonth(), getDay());
}

void Date::encode(uint8_t* out, int32_t order) const {
    // Only the year depends on the order: 2024 is 0x07E8, stored as E8 07 in order 2 and as 07 E8
    // in any other.
    byteorder::store(out, static_cast<uint16_t>(getYear()), order);
    out[2] = static_cast<uint8_t>(getMonth());
    out[3] = static_cast<uint8_t>(getDay());
}

void Date::deserializeAt(Buffer& buffer, int32_t offset) {
    // The fields are packed unchecked. Four 0xFF bytes restore the invalid word.
    const auto year = static_cast<uint16_t>(buffer.getInt16At(offset));
    const auto month = static_cast<uint8_t>(buffer.getInt8At(offset + 2));
    const auto day = static_cast<uint8_t>(buffer.getInt8At(offset + 3));
    *this = Date(year, month, day);
}

void Date::deserialize(Buffer& buffer) {
    deserializeAt(buffer, buffer.position());
    // Advances only after the read, which takes its offset from the old position.
    buffer.setPosition(buffer.position() + kSerializedSize);
}

void Date::serializeAt(Buffer& buffer, int32_t offset) const {
    uint8_t bytes[kSerializedSize];
    encode(bytes, buffer.order());
    buffer.writeAt(offset, bytes, kSerializedSize);
}

void Date::serialize(Buffer& buffer) const {
    serializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + kSerializedSize);
}
