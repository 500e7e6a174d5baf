/*
 * Builds times of day from instants and moves their packed word to and from buffers. The
 * positioned forms delegate to the offset forms, then advance by four bytes.
 */
#include "basekit/Time.h"

#include "basekit/Buffer.h"
#include "basekit/Calendar.h"

namespace {
// Constant initialization makes this usable from other static initializers, whatever their order.
constinit const Time invalidTime;
} // namespace

// Delegating first makes the value invalid, which it stays if the calendar conversion fails.
Time::Time(time_t instant) : Time() {
    std::tm local{};
    if (localCalendar(instant, local)) {
        *this = Time(local.tm_hour, local.tm_min, local.tm_sec, localZoneOffset());
    }
}

Time Time::now() {
    return Time(std::time(nullptr));
}

const Time& Time::invalid() {
    return invalidTime;
}

void Time::toString(IFormatable& out) const {
    out.format("%02d:%02d:%02d", getHour(), getMinute(), getSecond());
}

void Time::encode(uint8_t* out) const {
    out[0] = static_cast<uint8_t>(_word >> 24);
    out[1] = static_cast<uint8_t>(_word >> 16);
    out[2] = static_cast<uint8_t>(_word >> 8);
    out[3] = static_cast<uint8_t>(_word);
}

void Time::deserializeAt(Buffer& buffer, int32_t offset) {
    uint32_t word = 0;
    for (int32_t i = 0; i < kSerializedSize; ++i) {
        // The cast stops sign extension: zone byte -4 (one hour west) must enter as 0xFC, not
        // overwrite the higher bits with ones.
        word = word << 8 | static_cast<uint8_t>(buffer.getInt8At(offset + i));
    }
    _word = word;
}

void Time::deserialize(Buffer& buffer) {
    deserializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + kSerializedSize);
}

void Time::serializeAt(Buffer& buffer, int32_t offset) const {
    uint8_t bytes[kSerializedSize];
    encode(bytes);
    buffer.writeAt(offset, bytes, kSerializedSize);
}

void Time::serialize(Buffer& buffer) const {
    serializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + kSerializedSize);
}
