#pragma once

#include <cstdint>
#include <ctime>

#include "basekit/IComparable.h"
#include "basekit/ISerializable.h"
#include "basekit/IStringConvertable.h"

// A calendar date packed into one word: year in bits 31-16, month in 15-8, day of month in 7-0. The word
// with all bits set is the invalid date; it orders after every valid one.
class Date : public IComparable<Date>, public IStringConvertable, public ISerializable {
public:
    static constexpr uint32_t kInvalidWord = 0xFFFFFFFFu;
    static constexpr int32_t kSerializedSize = 4;

    // The invalid date.
    constexpr Date() : _word(kInvalidWord) {}
    // Packs the fields as they are, without checking them.
    constexpr Date(int32_t year, int32_t month, int32_t day)
        : _word((static_cast<uint32_t>(year) & 0xFFFFu) << 16 | (static_cast<uint32_t>(month) & 0xFFu) << 8 |
                (static_cast<uint32_t>(day) & 0xFFu)) {}
    // The local calendar date of an instant; invalid when that date is not representable.
    explicit Date(time_t instant);
    Date(const Date& other) = default;
    Date& operator=(const Date& other) = default;

    static Date today();
    // The process-wide invalid date.
    static const Date& invalid();

    int32_t getYear() const { return static_cast<int32_t>(_word >> 16); }
    int32_t getMonth() const { return static_cast<int32_t>((_word >> 8) & 0xFFu); }
    int32_t getDay() const { return static_cast<int32_t>(_word & 0xFFu); }
    uint32_t getWord() const { return _word; }

    static bool isLeapYear(int32_t year);
    // Days of a month 1-12; 0 for any other month.
    static int32_t daysInMonth(int32_t year, int32_t month);
    // 0 = Sunday to 6 = Saturday, for any year.
    static int32_t dayOfWeek(int32_t year, int32_t month, int32_t day);

    // The date n days later (earlier for negative n), normalised through the calendar; the invalid date
    // when this date is invalid or the result's year lies outside 0-65535.
    Date addDays(int32_t n) const;
    // Days between the two dates, never negative.
    int32_t daysBetween(const Date& other) const;

    // "%d/%02d/%02d" with year, month and day.
    void toString(IFormatable& out) const override;

    bool equals(const Date& other) const override { return _word == other._word; }
    bool lessThan(const Date& other) const override { return _word < other._word; }
    bool greaterThan(const Date& other) const override { return _word > other._word; }
    friend bool operator==(const Date& a, const Date& b) { return a.equals(b); }
    friend bool operator<(const Date& a, const Date& b) { return a.lessThan(b); }

    // Four bytes: year (16-bit, in the buffer's byte order), month, day.
    int32_t getSerializedSize() const override { return kSerializedSize; }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override;

private:
    friend class DateTime;
    void encode(uint8_t* out, int32_t order) const;

    uint32_t _word;
};
