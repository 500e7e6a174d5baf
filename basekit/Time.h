#pragma once

#include <cstdint>
#include <ctime>

#include "basekit/IComparable.h"
#include "basekit/ISerializable.h"
#include "basekit/IStringConvertable.h"

// A time of day packed into one word: the zone offset in quarter hours (signed) in bits 31-24, hour in
// 23-16, minute in 15-8, second in 7-0. The word with all bits set is the invalid time. Comparisons use
// hour, minute and second only; the zone never takes part.
class Time : public IComparable<Time>, public IStringConvertable, public ISerializable {
public:
    static constexpr uint32_t kInvalidWord = 0xFFFFFFFFu;
    static constexpr int32_t kSerializedSize = 4;
    static constexpr int32_t kSecondsPerZoneStep = 900;

    // The invalid time.
    constexpr Time() : _word(kInvalidWord) {}
    // Packs the fields as they are; the zone (seconds east of UTC) is kept in quarter hours, truncated
    // toward zero.
    constexpr Time(int32_t hour, int32_t minute, int32_t second, int32_t zoneSeconds)
        : _word((static_cast<uint32_t>(zoneSeconds / kSecondsPerZoneStep) & 0xFFu) << 24 |
                (static_cast<uint32_t>(hour) & 0xFFu) << 16 | (static_cast<uint32_t>(minute) & 0xFFu) << 8 |
                (static_cast<uint32_t>(second) & 0xFFu)) {}
    // The local time of day of an instant, with the local zone's standard offset; invalid when the
    // instant is not representable.
    explicit Time(time_t instant);
    Time(const Time& other) = default;
    Time& operator=(const Time& other) = default;

    static Time now();
    // The process-wide invalid time.
    static const Time& invalid();

    int32_t getHour() const { return static_cast<int32_t>((_word >> 16) & 0xFFu); }
    int32_t getMinute() const { return static_cast<int32_t>((_word >> 8) & 0xFFu); }
    int32_t getSecond() const { return static_cast<int32_t>(_word & 0xFFu); }
    // The zone offset in seconds.
    int32_t getZone() const { return static_cast<int8_t>(_word >> 24) * kSecondsPerZoneStep; }
    uint32_t getWord() const { return _word; }

    // hour x 3600 + minute x 60 + second; the zone is not used.
    int32_t secondsOfDay() const { return getHour() * 3600 + getMinute() * 60 + getSecond(); }

    // "%02d:%02d:%02d" with hour, minute and second.
    void toString(IFormatable& out) const override;

    bool equals(const Time& other) const override { return clock() == other.clock(); }
    bool lessThan(const Time& other) const override { return clock() < other.clock(); }
    bool greaterThan(const Time& other) const override { return clock() > other.clock(); }
    friend bool operator==(const Time& a, const Time& b) { return a.equals(b); }
    friend bool operator<(const Time& a, const Time& b) { return a.lessThan(b); }

    // Four bytes: zone in quarter hours (signed), hour, minute, second.
    int32_t getSerializedSize() const override { return kSerializedSize; }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override;

private:
    friend class DateTime;
    uint32_t clock() const { return _word & 0x00FFFFFFu; }
    void encode(uint8_t* out) const;

    uint32_t _word;
};
