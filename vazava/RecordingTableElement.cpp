/*
 * Converts a recording table record between its fields and a fixed 64-byte layout. Reading and
 * writing use the same offsets, so a field moved in one must move in the other. The forms taking
 * an offset leave the buffer's position as it was, while the others work at the position and
 * advance it by one record.
 */
#include "vazava/RecordingTableElement.h"

#include "vazava/pager/StoredDateTime.h"

void RecordingTableElement::deserializeAt(Buffer& buffer, int32_t offset) {
    _time = readStoredDateTime(buffer, offset);
    _mask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 8)));
    _sectionID = static_cast<uint32_t>(buffer.getInt32At(offset + 12));
    _position.set(static_cast<uint32_t>(buffer.getInt32At(offset + 16)),
                  static_cast<uint32_t>(buffer.getInt32At(offset + 20)));
    _mediaID = static_cast<uint64_t>(buffer.getInt64At(offset + 24));
    _prevPosition.set(static_cast<uint32_t>(buffer.getInt32At(offset + 32)),
                      static_cast<uint32_t>(buffer.getInt32At(offset + 36)));
    _prevMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 40)));
}

void RecordingTableElement::deserialize(Buffer& buffer) {
    deserializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + static_cast<int32_t>(RecordSize));
}

// writeRecord works at the buffer's position and moves it, so the position is saved here and put
// back afterwards.
void RecordingTableElement::serializeAt(Buffer& buffer, int32_t offset) const {
    const int32_t position = buffer.position();
    buffer.setPosition(offset);
    writeRecord(buffer);
    buffer.setPosition(position);
}

void RecordingTableElement::writeRecord(Buffer& buffer) const {
    const int32_t at = buffer.position();
    writeStoredDateTime(buffer, at, _time);
    buffer.putInt32At(at + 8, static_cast<int32_t>(_mask.getFlags()));
    buffer.putInt32At(at + 12, static_cast<int32_t>(_sectionID));
    buffer.putInt32At(at + 16, static_cast<int32_t>(_position.number()));
    buffer.putInt32At(at + 20, static_cast<int32_t>(_position.offset()));
    buffer.putInt64At(at + 24, static_cast<int64_t>(_mediaID));
    buffer.putInt32At(at + 32, static_cast<int32_t>(_prevPosition.number()));
    buffer.putInt32At(at + 36, static_cast<int32_t>(_prevPosition.offset()));
    buffer.putInt32At(at + 40, static_cast<int32_t>(_prevMask.getFlags()));
    // Bytes 44 to 63 carry no field; zeroing them keeps leftover buffer contents out of the stored
    // record. Reading ignores them.
    for (int32_t i = 44; i < 64; i += 4) {
        buffer.putInt32At(at + i, 0);
    }
    buffer.setPosition(at + static_cast<int32_t>(RecordSize));
}
