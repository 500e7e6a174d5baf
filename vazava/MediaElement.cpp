/*
 * Converts a media frame's header between its fields and a 64-byte record, and writes the frame's
 * payload separately. Reading restores the header alone, so the payload pointer must be set again
 * before real bytes can be written. The reader uses fixed offsets and the writer sequential puts,
 * so a change to one needs the same change in the other.
 */
#include "vazava/MediaElement.h"

#include "vazava/pager/StoredDateTime.h"

void MediaElement::deserializeAt(Buffer& buffer, int32_t offset) {
    _mediaType = static_cast<uint16_t>(buffer.getInt16At(offset));
    _sequence = static_cast<uint16_t>(buffer.getInt16At(offset + 2));
    _streamID = static_cast<uint32_t>(buffer.getInt32At(offset + 4));
    _channelMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 8)));
    _payloadLength = static_cast<uint32_t>(buffer.getInt32At(offset + 12));
    _mediaID = static_cast<uint64_t>(buffer.getInt64At(offset + 16));
    _dateTime = readStoredDateTime(buffer, offset + 24);
    _word32 = static_cast<uint16_t>(buffer.getInt16At(offset + 32));
    _word34 = static_cast<uint16_t>(buffer.getInt16At(offset + 34));
    _clockRate = static_cast<uint32_t>(buffer.getInt32At(offset + 36));
    _timeStamp = static_cast<uint64_t>(buffer.getInt64At(offset + 40));
    _secondaryMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 48)));
    _extensionLength = static_cast<uint32_t>(buffer.getInt32At(offset + 52));
    _byte56 = static_cast<uint8_t>(buffer.getInt8At(offset + 56));
    _byte57 = static_cast<uint8_t>(buffer.getInt8At(offset + 57));
    // Clears a pointer left from earlier use, which would not belong to the header just read.
    _payload = nullptr;
}

// Moves the position past the 64 header bytes only, not past the payload.
void MediaElement::deserialize(Buffer& buffer) {
    deserializeAt(buffer, buffer.position());
    buffer.setPosition(buffer.position() + static_cast<int32_t>(RecordSize));
}

void MediaElement::writeRecord(Buffer& buffer) const {
    buffer.putInt16(static_cast<int16_t>(_mediaType));
    buffer.putInt16(static_cast<int16_t>(_sequence));
    buffer.putInt32(static_cast<int32_t>(_streamID));
    buffer.putInt32(static_cast<int32_t>(_channelMask.getFlags()));
    buffer.putInt32(static_cast<int32_t>(_payloadLength));
    buffer.putInt64(static_cast<int64_t>(_mediaID));
    putStoredDateTime(buffer, _dateTime);
    buffer.putInt16(static_cast<int16_t>(_word32));
    buffer.putInt16(static_cast<int16_t>(_word34));
    buffer.putInt32(static_cast<int32_t>(_clockRate));
    buffer.putInt64(static_cast<int64_t>(_timeStamp));
    buffer.putInt32(static_cast<int32_t>(_secondaryMask.getFlags()));
    buffer.putInt32(static_cast<int32_t>(_extensionLength));
    buffer.putInt8(static_cast<int8_t>(_byte56));
    buffer.putInt8(static_cast<int8_t>(_byte57));
    // The fields above take 58 bytes; six zeros complete the 64 that RecordSize promises.
    buffer.fill(0, 6);
}

// Offset and length let the payload be written in pieces: 1000 payload and 24 extension bytes
// could go as 600 from 0 and 424 from 600. The range must stay within payloadSize(). Without a
// payload, zeros keep the written length the same.
void MediaElement::writePayload(Buffer& buffer, uint32_t offset, uint32_t length) const {
    if (_payload) {
        buffer.write(_payload + offset, static_cast<int32_t>(length));
    } else {
        buffer.fill(0, static_cast<int32_t>(length));
    }
}
