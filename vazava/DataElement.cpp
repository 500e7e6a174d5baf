/*
 * Converts a data record to and from its fixed 128-byte form. Reading uses absolute offsets while
 * writing puts the fields one after another, so a change to the layout must be made in both
 * deserializeAt and writeRecord. The sizes in order are 2, 2, 4, 4, 8, 8, 4, 4, 1, 3, 84 and 4.
 */
#include "vazava/DataElement.h"

#include <cstring>

#include "vazava/pager/StoredDateTime.h"

void DataElement::setText(const char* text) {
    // Clearing the whole array supplies the terminator that strncpy omits for long text, and keeps
    // remains of an earlier, longer text out of the stored record. Null leaves the text empty.
    std::memset(_text, 0, TextSize);
    if (text) {
        std::strncpy(_text, text, TextSize - 1);
    }
}

void DataElement::deserializeAt(Buffer& buffer, int32_t offset) {
    _mediaType = static_cast<uint16_t>(buffer.getInt16At(offset));
    _sequence = static_cast<uint16_t>(buffer.getInt16At(offset + 2));
    _streamID = static_cast<uint32_t>(buffer.getInt32At(offset + 4));
    _channelMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 8)));
    _mediaID = static_cast<uint64_t>(buffer.getInt64At(offset + 12));
    _dateTime = readStoredDateTime(buffer, offset + 20);
    _secondaryMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 28)));
    _sectionID = static_cast<uint32_t>(buffer.getInt32At(offset + 32));
    _vehicleState = static_cast<uint8_t>(buffer.getInt8At(offset + 36));
    for (int i = 0; i < 3; ++i) {
        _g[i] = buffer.getInt8At(offset + 37 + i);
    }
    std::memcpy(_text, buffer.pointerAt(offset + 40), TextSize - 1);
    // The terminator is set here and not taken from the buffer, so stored text filling all 84
    // bytes still ends inside the array.
    _text[TextSize - 1] = '\0';
    _dataWord = static_cast<uint32_t>(buffer.getInt32At(offset + 124));
}

void DataElement::deserialize(Buffer& buffer) {
    deserializeAt(buffer, buffer.position());
    // The reads above go by offset, so the position is moved past the record by hand.
    buffer.setPosition(buffer.position() + static_cast<int32_t>(RecordSize));
}

void DataElement::serializeAt(Buffer& buffer, int32_t offset) const {
    // writeRecord writes at the current position, so that is moved to the offset and put back
    // afterwards.
    const int32_t position = buffer.position();
    buffer.setPosition(offset);
    writeRecord(buffer);
    buffer.setPosition(position);
}

void DataElement::writeRecord(Buffer& buffer) const {
    buffer.putInt16(static_cast<int16_t>(_mediaType));
    buffer.putInt16(static_cast<int16_t>(_sequence));
    buffer.putInt32(static_cast<int32_t>(_streamID));
    buffer.putInt32(static_cast<int32_t>(_channelMask.getFlags()));
    buffer.putInt64(static_cast<int64_t>(_mediaID));
    putStoredDateTime(buffer, _dateTime);
    buffer.putInt32(static_cast<int32_t>(_secondaryMask.getFlags()));
    buffer.putInt32(static_cast<int32_t>(_sectionID));
    buffer.putInt8(static_cast<int8_t>(_vehicleState));
    for (int8_t g : _g) {
        buffer.putInt8(g);
    }
    buffer.write(_text, TextSize);
    buffer.putInt32(static_cast<int32_t>(_dataWord));
}
