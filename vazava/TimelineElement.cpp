/*
 * Packs a timeline element into a fixed-size record and reads it back from the same offsets. One
 * routine for reading and one for writing hold the layout, and the other entry points only manage
 * the buffer position around them, so an offset changed in one must be changed in the other.
 */
#include "vazava/TimelineElement.h"

#include <cstring>

#include "vazava/pager/StoredDateTime.h"

DateTime TimelineElement::dateTimeAt(Buffer& buffer, int32_t offset) { return readStoredDateTime(buffer, offset + 16); }

void TimelineElement::deserializeAt(Buffer& buffer, int32_t offset) {
    // The unsigned cast undoes the sign: 65535 is stored as -1 and would otherwise widen to a huge
    // 32-bit media type.
    _mediaType = static_cast<uint16_t>(buffer.getInt16At(offset));
    _sequence = static_cast<uint16_t>(buffer.getInt16At(offset + 2));
    _streamID = static_cast<uint32_t>(buffer.getInt32At(offset + 4));
    _mask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 8)));
    _secondaryMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 12)));
    _dateTime = dateTimeAt(buffer, offset);
    _mediaID = static_cast<uint64_t>(buffer.getInt64At(offset + 24));
    _mediaPosition.set(static_cast<uint32_t>(buffer.getInt32At(offset + 32)),
                       static_cast<uint32_t>(buffer.getInt32At(offset + 36)));
    _position.set(static_cast<uint32_t>(buffer.getInt32At(offset + 40)),
                  static_cast<uint32_t>(buffer.getInt32At(offset + 44)));
    _size = static_cast<uint32_t>(buffer.getInt32At(offset + 48));
}

void TimelineElement::deserialize(Buffer& buffer) {
    // The read itself leaves the buffer position alone; stepping over the record afterwards lets
    // records be read one after another.
    deserializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + static_cast<int32_t>(RecordSize));
}

void TimelineElement::serializeAt(Buffer& buffer, int32_t offset) const {
    // writeRecord() starts at the buffer's position and moves it on, so the caller's position is
    // saved and put back.
    const int32_t position = buffer.position();
    buffer.setPosition(offset);
    writeRecord(buffer);
    buffer.setPosition(position);
}

void TimelineElement::writeRecord(Buffer& buffer) const {
    const int32_t at = buffer.position();
    buffer.putInt16At(at, static_cast<int16_t>(_mediaType));
    buffer.putInt16At(at + 2, static_cast<int16_t>(_sequence));
    buffer.putInt32At(at + 4, static_cast<int32_t>(_streamID));
    buffer.putInt32At(at + 8, static_cast<int32_t>(_mask.getFlags()));
    buffer.putInt32At(at + 12, static_cast<int32_t>(_secondaryMask.getFlags()));
    writeStoredDateTime(buffer, at + 16, _dateTime);
    buffer.putInt64At(at + 24, static_cast<int64_t>(_mediaID));
    buffer.putInt32At(at + 32, static_cast<int32_t>(_mediaPosition.number()));
    buffer.putInt32At(at + 36, static_cast<int32_t>(_mediaPosition.offset()));
    buffer.putInt32At(at + 40, static_cast<int32_t>(_position.number()));
    buffer.putInt32At(at + 44, static_cast<int32_t>(_position.offset()));
    buffer.putInt32At(at + 48, static_cast<int32_t>(_size));
    // The fields end at byte 52; zeros at 52, 56 and 60 fill the record, so no stale buffer bytes
    // remain in it.
    for (int32_t i = 52; i < 64; i += 4) {
        buffer.putInt32At(at + i, 0);
    }
    buffer.setPosition(at + static_cast<int32_t>(RecordSize));
}
