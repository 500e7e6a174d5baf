/*
 * Maps the record's fields to fixed places in 128 bytes. The two At methods use absolute offsets
 * and leave moving the position to their callers, while deserialize and serialize work from the
 * buffer's current position. Reading and writing must agree on the layout, so a changed field has
 * to change in deserializeAt, serializeAt and serialize together.
 */
#include "codec/DataFrame.h"

#include <cstring>

#include "basekit/Buffer.h"

void DataFrame::deserializeAt(Buffer& buffer, int32_t offset) {
    // The buffer's getters are signed; the cast keeps the bits, so 0xFFFF read as -1 becomes
    // 65535.
    _type = static_cast<uint16_t>(buffer.getInt16At(offset));
    _sequence = static_cast<uint16_t>(buffer.getInt16At(offset + 2));
    _streamID = static_cast<uint32_t>(buffer.getInt32At(offset + 4));
    _channelMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 8)));
    _mediaID = static_cast<uint64_t>(buffer.getInt64At(offset + 12));
    _dateTime.deserializeAt(buffer, offset + 20);
    _eventMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 28)));
    _dataWordA = static_cast<uint32_t>(buffer.getInt32At(offset + 32));
    _dataByte = static_cast<uint8_t>(buffer.getInt8At(offset + 36));
    for (int32_t i = 0; i < 3; ++i) {
        _codes[i] = static_cast<uint8_t>(buffer.getInt8At(offset + 37 + i));
    }
    _dataWordB = static_cast<uint32_t>(buffer.getInt32At(offset + 124));
    // Takes 83 of the 84 text bytes and sets the last to zero, so text() stays terminated even
    // when the record's text fills the whole field.
    std::memcpy(_text, buffer.pointerAt(offset + 40), TextSize - 1);
    _text[TextSize - 1] = '\0';
}

void DataFrame::deserialize(Buffer& buffer) {
    deserializeAt(buffer, buffer.position());
    // Advances by the full record, since deserializeAt was given an offset.
    buffer.advance(SerializedSize);
}

void DataFrame::serializeAt(Buffer& buffer, int32_t offset) const {
    buffer.putInt16At(offset, static_cast<int16_t>(_type));
    buffer.putInt16At(offset + 2, static_cast<int16_t>(_sequence));
    buffer.putInt32At(offset + 4, static_cast<int32_t>(_streamID));
    buffer.putInt32At(offset + 8, static_cast<int32_t>(_channelMask.getFlags()));
    buffer.putInt64At(offset + 12, static_cast<int64_t>(_mediaID));
    _dateTime.serializeAt(buffer, offset + 20);
    buffer.putInt32At(offset + 28, static_cast<int32_t>(_eventMask.getFlags()));
    buffer.putInt32At(offset + 32, static_cast<int32_t>(_dataWordA));
    buffer.putInt8At(offset + 36, static_cast<int8_t>(_dataByte));
    buffer.writeAt(offset + 37, _codes, 3);
    buffer.writeAt(offset + 40, _text, TextSize);
    buffer.putInt32At(offset + 124, static_cast<int32_t>(_dataWordB));
}

// The order of the calls is the layout here, with no offsets to correct a slip. The date and time
// must fill 8 bytes for the second mask to land at offset 28, as in serializeAt.
void DataFrame::serialize(Buffer& buffer) const {
    buffer.putInt16(static_cast<int16_t>(_type));
    buffer.putInt16(static_cast<int16_t>(_sequence));
    buffer.putInt32(static_cast<int32_t>(_streamID));
    buffer.putInt32(static_cast<int32_t>(_channelMask.getFlags()));
    buffer.putInt64(static_cast<int64_t>(_mediaID));
    _dateTime.serialize(buffer);
    buffer.putInt32(static_cast<int32_t>(_eventMask.getFlags()));
    buffer.putInt32(static_cast<int32_t>(_dataWordA));
    buffer.putInt8(static_cast<int8_t>(_dataByte));
    buffer.write(_codes, 3);
    buffer.write(_text, TextSize);
    buffer.putInt32(static_cast<int32_t>(_dataWordB));
}

void DataFrame::setCodes(const uint32_t* values) {
    for (int32_t i = 0; i < 3; ++i) {
        // Higher bits are dropped: 0x1234 is stored as 0x34.
        _codes[i] = static_cast<uint8_t>(values[i] & 0xFFu);
    }
}

void DataFrame::setText(const char* text) {
    // Clears the byte that strncpy below never reaches, so longer text is cut at 83 characters and
    // still ends in zero. The text must not be null or this object's own text(), which would be
    // wiped before the copy.
    std::memset(_text, 0, sizeof _text);
    std::strncpy(_text, text, TextSize - 1);
}
