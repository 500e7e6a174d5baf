/*
 * Converts a text-in record between its fields and a fixed 128-byte layout, either at a given
 * offset or at the buffer's position. The two writers must produce the same bytes, one by explicit
 * offsets and the other by the order of its calls. The ranges at offsets 12, 40 and 124 belong to
 * no field: they are skipped on reading and written as zeros.
 */
#include "codec/TextInFrame.h"

#include <cstring>

#include "basekit/Buffer.h"

void TextInFrame::deserializeAt(Buffer& buffer, int32_t offset) {
    _type = static_cast<uint16_t>(buffer.getInt16At(offset));
    _sequence = static_cast<uint16_t>(buffer.getInt16At(offset + 2));
    _headerWord = static_cast<uint32_t>(buffer.getInt32At(offset + 4));
    _channelMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 8)));
    _mediaID = static_cast<uint64_t>(buffer.getInt64At(offset + 16));
    _dateTime.deserializeAt(buffer, offset + 24);
    _word32 = static_cast<uint32_t>(buffer.getInt32At(offset + 32));
    _word36 = static_cast<uint32_t>(buffer.getInt32At(offset + 36));
    _secondMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 48)));
    _word52 = static_cast<uint32_t>(buffer.getInt32At(offset + 52));
    _flags = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 56)));
    // Reads the last byte first: the buffer refuses a record that does not lie before its limit whole.
    buffer.getInt8At(offset + SerializedSize - 1);
    readText(buffer.pointerAt(offset + 60));
}

void TextInFrame::deserialize(Buffer& buffer) {
    // The position moves only after the whole record has been read, so a read that throws leaves
    // it at the start of the record.
    deserializeAt(buffer, buffer.position());
    buffer.advance(SerializedSize);
}

void TextInFrame::serializeAt(Buffer& buffer, int32_t offset) const {
    buffer.putInt16At(offset, static_cast<int16_t>(_type));
    buffer.putInt16At(offset + 2, static_cast<int16_t>(_sequence));
    buffer.putInt32At(offset + 4, static_cast<int32_t>(_headerWord));
    buffer.putInt32At(offset + 8, static_cast<int32_t>(_channelMask.getFlags()));
    // Keeps the gap of 4 bytes before the media id at 16; bytes 40 to 47 and 124 to 127 are filled
    // likewise, so no old buffer contents remain in the record.
    buffer.putInt32At(offset + 12, 0);
    buffer.putInt64At(offset + 16, static_cast<int64_t>(_mediaID));
    _dateTime.serializeAt(buffer, offset + 24);
    buffer.putInt32At(offset + 32, static_cast<int32_t>(_word32));
    buffer.putInt32At(offset + 36, static_cast<int32_t>(_word36));
    buffer.putInt64At(offset + 40, 0);
    buffer.putInt32At(offset + 48, static_cast<int32_t>(_secondMask.getFlags()));
    buffer.putInt32At(offset + 52, static_cast<int32_t>(_word52));
    buffer.putInt32At(offset + 56, static_cast<int32_t>(_flags.getFlags()));
    buffer.writeAt(offset + 60, _text, TextSize);
    buffer.putInt32At(offset + 124, 0);
}

// There are no offsets here, so the order and width of the calls are the layout. The date and time
// has to take 8 bytes for the next word to land at 32, and the text runs from 60 to 123.
void TextInFrame::serialize(Buffer& buffer) const {
    buffer.putInt16(static_cast<int16_t>(_type));
    buffer.putInt16(static_cast<int16_t>(_sequence));
    buffer.putInt32(static_cast<int32_t>(_headerWord));
    buffer.putInt32(static_cast<int32_t>(_channelMask.getFlags()));
    buffer.putInt32(0);
    buffer.putInt64(static_cast<int64_t>(_mediaID));
    _dateTime.serialize(buffer);
    buffer.putInt32(static_cast<int32_t>(_word32));
    buffer.putInt32(static_cast<int32_t>(_word36));
    buffer.putInt64(0);
    buffer.putInt32(static_cast<int32_t>(_secondMask.getFlags()));
    buffer.putInt32(static_cast<int32_t>(_word52));
    buffer.putInt32(static_cast<int32_t>(_flags.getFlags()));
    buffer.write(_text, TextSize);
    buffer.putInt32(0);
}

void TextInFrame::setText(const char* text) {
    // Clearing the whole array first removes the tail of a longer earlier text, which would
    // otherwise be written out with the record. It also supplies the final zero, as at most 63
    // characters are copied. The text must not be null, nor this object's own text(), which is
    // wiped before the copy.
    std::memset(_text, 0, sizeof _text);
    std::strncpy(_text, text, TextSize - 1);
}

void TextInFrame::setFlag(int32_t bit, bool on) {
    // The bit must be 0 to 31. Turning bit 1 off in flags 3 gives mask 2 and leaves 1; other bits
    // are kept.
    const uint32_t mask = 1u << bit;
    _flags = BitMask32(on ? (_flags.getFlags() | mask) : (_flags.getFlags() & ~mask));
}

void TextInFrame::readText(const uint8_t* bytes) {
    // Takes 63 of the 64 bytes and sets the last to zero, so text() ends within the array even if
    // the record has no terminator. Bytes behind an earlier zero are kept and are written out
    // again by serialize.
    std::memcpy(_text, bytes, TextSize - 1);
    _text[TextSize - 1] = '\0';
}
