/*
 * Converts a text-in record between its fields and its fixed 128-byte stored form. Reading uses
 * fixed offsets from the record start, while writing puts the fields one after another with
 * zero-filled gaps, so the two must be changed together. The text is kept terminated both when it
 * is set and when it is read.
 */
#include "vazava/TextInElement.h"

#include <cstring>

#include "vazava/pager/StoredDateTime.h"

void TextInElement::setFlag(uint32_t bit, bool value) {
    // The remainder keeps the shift below 32, where it is defined: bit 33 acts on bit 1, value 2.
    const uint32_t flag = 1u << (bit % 32);
    _flags = BitMask32(value ? _flags.getFlags() | flag : _flags.getFlags() & ~flag);
}

void TextInElement::setText(const char* text) {
    // Clearing first makes a null text an empty one and leaves the last byte zero, since strncpy()
    // adds no terminator to a text of 63 or more characters.
    std::memset(_text, 0, TextSize);
    if (text) {
        std::strncpy(_text, text, TextSize - 1);
    }
}

void TextInElement::deserializeAt(Buffer& buffer, int32_t offset) {
    _mediaType = static_cast<uint16_t>(buffer.getInt16At(offset));
    _sequence = static_cast<uint16_t>(buffer.getInt16At(offset + 2));
    _streamID = static_cast<uint32_t>(buffer.getInt32At(offset + 4));
    _channelMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 8)));
    // Bytes 12 to 15 are a gap that writeRecord() fills with zeros; bytes 40 to 47 are another.
    _mediaID = static_cast<uint64_t>(buffer.getInt64At(offset + 16));
    _dateTime = readStoredDateTime(buffer, offset + 24);
    _backLink.set(static_cast<uint32_t>(buffer.getInt32At(offset + 32)),
                  static_cast<uint32_t>(buffer.getInt32At(offset + 36)));
    _secondaryMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 48)));
    _sectionID = static_cast<uint32_t>(buffer.getInt32At(offset + 52));
    _flags = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 56)));
    // Copies 63 of the 64 stored bytes and terminates the text itself, so text() ends within the
    // array whatever was stored.
    std::memcpy(_text, buffer.pointerAt(offset + 60), TextSize - 1);
    _text[TextSize - 1] = '\0';
}

void TextInElement::deserialize(Buffer& buffer) {
    deserializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + static_cast<int32_t>(RecordSize));
}

// writeRecord() writes at the buffer's current position, so that is moved to the offset and put
// back afterwards.
void TextInElement::serializeAt(Buffer& buffer, int32_t offset) const {
    const int32_t position = buffer.position();
    buffer.setPosition(offset);
    writeRecord(buffer);
    buffer.setPosition(position);
}

void TextInElement::writeRecord(Buffer& buffer) const {
    buffer.putInt16(static_cast<int16_t>(_mediaType));
    buffer.putInt16(static_cast<int16_t>(_sequence));
    buffer.putInt32(static_cast<int32_t>(_streamID));
    buffer.putInt32(static_cast<int32_t>(_channelMask.getFlags()));
    buffer.fill(0, 4);
    buffer.putInt64(static_cast<int64_t>(_mediaID));
    putStoredDateTime(buffer, _dateTime);
    buffer.putInt32(static_cast<int32_t>(_backLink.number()));
    buffer.putInt32(static_cast<int32_t>(_backLink.offset()));
    buffer.fill(0, 8);
    buffer.putInt32(static_cast<int32_t>(_secondaryMask.getFlags()));
    buffer.putInt32(static_cast<int32_t>(_sectionID));
    buffer.putInt32(static_cast<int32_t>(_flags.getFlags()));
    buffer.write(_text, TextSize);
    // The fields up to the flags take 60 bytes and the text 64; these 4 bring the record to
    // RecordSize.
    buffer.fill(0, 4);
}
