// The encodings of the suite's value types on a ByteBuffer.
#include "basekit/BitMask32.h"
#include "basekit/ByteBuffer.h"
#include "basekit/Date.h"
#include "basekit/DateTime.h"
#include "basekit/Interval.h"
#include "basekit/Time.h"

namespace {
// Encoded sizes, which the getters use to check a whole value before they consume its first byte.
constexpr int32_t kDateSize = 4;
constexpr int32_t kTimeSize = 4;
constexpr int32_t kDateTimeSize = kDateSize + kTimeSize;

// Keeps the low eight bits, so 255 in a field of the invalid date stays 0xFF.
uint8_t byteOf(int32_t field) {
    return static_cast<uint8_t>(field);
}
} // namespace

ByteBuffer& ByteBuffer::putDate(const Date& date) {
    // The invalid date has year 65535, month 255 and day 255, so it is written as four 0xFF bytes.
    // getDate reads that year back as -1 and returns the invalid date.
    putShort(static_cast<int16_t>(date.getYear()));
    put(byteOf(date.getMonth()));
    return put(byteOf(date.getDay()));
}

ByteBuffer& ByteBuffer::putTime(const Time& time) {
    // The padding byte comes first here, whereas putDateTimePadLast writes it after the second.
    put(0);
    put(byteOf(time.getHour()));
    put(byteOf(time.getMinute()));
    return put(byteOf(time.getSecond()));
}

ByteBuffer& ByteBuffer::putDateTime(const DateTime& dateTime) {
    putDate(dateTime.getDate());
    return putTime(dateTime.getTime());
}

ByteBuffer& ByteBuffer::putInterval(const Interval& interval) {
    putDateTime(interval.getBegin());
    return putDateTime(interval.getEnd());
}

ByteBuffer& ByteBuffer::putDateTimePadLast(const DateTime& dateTime) {
    putDate(dateTime.getDate());
    put(byteOf(dateTime.getHour()));
    put(byteOf(dateTime.getMinute()));
    put(byteOf(dateTime.getSecond()));
    return put(0);
}

ByteBuffer& ByteBuffer::putBitMask32(const BitMask32& mask) {
    return putInt(static_cast<int32_t>(mask.getFlags()));
}

Date ByteBuffer::getDate() {
    // Called only for its check: a truncated date throws here, with the position still at its
    // start.
    readable(_position, kDateSize);
    int32_t year = getShort();
    int32_t month = get();
    int32_t day = get();
    // The day is not checked against its month, so 31 February passes through with its fields
    // unchanged.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31) {
        return Date::invalid();
    }
    return Date(year, month, day);
}

Time ByteBuffer::getTime() {
    readable(_position, kTimeSize);
    skip(1);
    // Read as signed, so bytes from 128 up turn negative and fail the range check: 0xFF becomes
    // -1.
    int32_t hour = static_cast<int8_t>(get());
    int32_t minute = static_cast<int8_t>(get());
    int32_t second = static_cast<int8_t>(get());
    // Seconds run to 61, the range that C once gave tm_sec for leap seconds.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 61) {
        return Time::invalid();
    }
    return Time(hour, minute, second, 0);
}

DateTime ByteBuffer::getDateTime() {
    readable(_position, kDateTimeSize);
    Date date = getDate();
    Time time = getTime();
    return DateTime(date, time);
}

Interval ByteBuffer::getInterval() {
    // Two date-times of 8 bytes each. Checking all 16 first keeps a truncated interval from being
    // half consumed.
    readable(_position, 2 * kDateTimeSize);
    DateTime begin = getDateTime();
    DateTime end = getDateTime();
    return Interval(begin, end);
}

DateTime ByteBuffer::getDateTimePadLast() {
    readable(_position, kDateTimeSize);
    Date date = getDate();
    int32_t hour = get();
    int32_t minute = get();
    int32_t second = get();
    skip(1);
    return DateTime(date, Time(hour, minute, second, 0));
}

BitMask32 ByteBuffer::getBitMask32() {
    // The casts keep the bit pattern, so a mask with its top bit set survives the trip through a
    // negative int.
    return BitMask32(static_cast<uint32_t>(getInt()));
}
