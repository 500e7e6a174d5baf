/*
 * Converts between a DateTime and its two stored 32-bit words, at a fixed offset or at the
 * buffer's position. Both readers unpack through fromWords, and both writers take the words from
 * Date and Time themselves.
 */
#include "vazava/pager/StoredDateTime.h"

namespace {
// The date word 0x07E80305 gives Date(2024, 3, 5). The top byte of the time word is a signed count
// of zone steps: 0xFC is -4, not 252.
DateTime fromWords(uint32_t date, uint32_t time) {
    const int32_t zone = static_cast<int8_t>(time >> 24) * Time::kSecondsPerZoneStep;
    return DateTime(Date(static_cast<int32_t>(date >> 16), (date >> 8) & 0xFF, date & 0xFF),
                    Time((time >> 16) & 0xFF, (time >> 8) & 0xFF, time & 0xFF, zone));
}
} // namespace

DateTime readStoredDateTime(Buffer& buffer, int32_t offset) {
    return fromWords(static_cast<uint32_t>(buffer.getInt32At(offset)),
                     static_cast<uint32_t>(buffer.getInt32At(offset + 4)));
}

void writeStoredDateTime(Buffer& buffer, int32_t offset, const DateTime& value) {
    buffer.putInt32At(offset, static_cast<int32_t>(value.getDate().getWord()));
    buffer.putInt32At(offset + 4, static_cast<int32_t>(value.getTime().getWord()));
}

DateTime getStoredDateTime(Buffer& buffer) {
    // Read in a statement of its own, because the order in which function arguments are evaluated
    // is not fixed and the words could be swapped.
    const uint32_t date = static_cast<uint32_t>(buffer.getInt32());
    return fromWords(date, static_cast<uint32_t>(buffer.getInt32()));
}

void putStoredDateTime(Buffer& buffer, const DateTime& value) {
    buffer.putInt32(static_cast<int32_t>(value.getDate().getWord()));
    buffer.putInt32(static_cast<int32_t>(value.getTime().getWord()));
}
