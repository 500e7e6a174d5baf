/*
 * Converts event records to and from their fixed 64-byte form, reading by offset and writing in
 * sequence, so the two must agree on the layout.
 */
#include "vazava/EventElement.h"

#include "vazava/pager/StoredDateTime.h"

void EventElement::deserializeAt(Buffer& buffer, int32_t offset) {
    _type = static_cast<uint8_t>(buffer.getInt8At(offset));
    _eventID = static_cast<uint8_t>(buffer.getInt8At(offset + 1));
    _channel = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 4)));
    // The 64-bit mediaID sits at 8, after two padding bytes that writeRecord puts at 2.
    _mediaID = static_cast<uint64_t>(buffer.getInt64At(offset + 8));
    _dateTime = readStoredDateTime(buffer, offset + 16);
    _timelinePosition.set(static_cast<uint32_t>(buffer.getInt32At(offset + 24)),
                          static_cast<uint32_t>(buffer.getInt32At(offset + 28)));
    _recordingSectionID = static_cast<uint32_t>(buffer.getInt32At(offset + 32));
}

void EventElement::deserialize(Buffer& buffer) {
    // deserializeAt leaves the position alone, so it is moved on by a full record, padding
    // included.
    deserializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + static_cast<int32_t>(RecordSize));
}

void EventElement::serializeAt(Buffer& buffer, int32_t offset) const {
    // The caller's position is restored, so a record can be rewritten in place.
    const int32_t position = buffer.position();
    buffer.setPosition(offset);
    writeRecord(buffer);
    buffer.setPosition(position);
}

void EventElement::writeRecord(Buffer& buffer) const {
    buffer.putInt8(static_cast<int8_t>(_type));
    buffer.putInt8(static_cast<int8_t>(_eventID));
    buffer.putInt16(0);
    buffer.putInt32(static_cast<int32_t>(_channel.getFlags()));
    buffer.putInt64(static_cast<int64_t>(_mediaID));
    putStoredDateTime(buffer, _dateTime);
    buffer.putInt32(static_cast<int32_t>(_timelinePosition.number()));
    buffer.putInt32(static_cast<int32_t>(_timelinePosition.offset()));
    buffer.putInt32(static_cast<int32_t>(_recordingSectionID));
    // The fields end at byte 36, and 28 zero bytes fill the record to 64.
    buffer.fill(0, 28);
}
