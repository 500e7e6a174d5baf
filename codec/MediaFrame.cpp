/*
 * Converts a frame's fixed header to and from a buffer and looks up tagged records in the
 * extension area behind the payload. Reading a header sets the fields and lengths but not _data,
 * which holds the payload followed by the extension area. The lengths must therefore describe that
 * data before a lookup is made. The typed and text getters all go through findExtension(), which
 * walks the records within the bounds of the area.
 */
#include "codec/MediaFrame.h"

#include <cstring>

#include "basekit/Buffer.h"
#include "basekit/ByteOrder.h"

namespace {
constexpr int32_t ReservedBytes = 5;
constexpr int32_t BigEndian = 1;
constexpr int32_t LittleEndian = 2;
} // namespace

int32_t MediaFrame::getSerializedSize() const {
    // Counts header, payload and extension area, although serialize() itself writes only the
    // header.
    return static_cast<int32_t>(HeaderSize + _payloadLength + _extensionLength);
}

// Reads the same fields as deserialize(), at fixed offsets from offset. The date and time take the
// 8 bytes from 24 to 31.
void MediaFrame::deserializeAt(Buffer& buffer, int32_t offset) {
    _mediaType = static_cast<uint16_t>(buffer.getInt16At(offset));
    _sequence = static_cast<uint16_t>(buffer.getInt16At(offset + 2));
    _streamID = static_cast<uint32_t>(buffer.getInt32At(offset + 4));
    _channelMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 8)));
    _payloadLength = static_cast<uint32_t>(buffer.getInt32At(offset + 12));
    _mediaID = static_cast<uint64_t>(buffer.getInt64At(offset + 16));
    _dateTime.deserializeAt(buffer, offset + 24);
    _width = static_cast<uint16_t>(buffer.getInt16At(offset + 32));
    _height = static_cast<uint16_t>(buffer.getInt16At(offset + 34));
    _timeScale = static_cast<uint32_t>(buffer.getInt32At(offset + 36));
    _timeStamp = static_cast<uint64_t>(buffer.getInt64At(offset + 40));
    _secondMask = BitMask32(static_cast<uint32_t>(buffer.getInt32At(offset + 48)));
    _extensionLength = static_cast<uint32_t>(buffer.getInt32At(offset + 52));
    _aspectX = static_cast<uint8_t>(buffer.getInt8At(offset + 56));
    _aspectY = static_cast<uint8_t>(buffer.getInt8At(offset + 57));
    _byte58 = static_cast<uint8_t>(buffer.getInt8At(offset + 58));
}

void MediaFrame::deserialize(Buffer& buffer) {
    _mediaType = static_cast<uint16_t>(buffer.getInt16());
    _sequence = static_cast<uint16_t>(buffer.getInt16());
    _streamID = static_cast<uint32_t>(buffer.getInt32());
    _channelMask = BitMask32(static_cast<uint32_t>(buffer.getInt32()));
    _payloadLength = static_cast<uint32_t>(buffer.getInt32());
    _mediaID = static_cast<uint64_t>(buffer.getInt64());
    _dateTime.deserialize(buffer);
    _width = static_cast<uint16_t>(buffer.getInt16());
    _height = static_cast<uint16_t>(buffer.getInt16());
    _timeScale = static_cast<uint32_t>(buffer.getInt32());
    _timeStamp = static_cast<uint64_t>(buffer.getInt64());
    _secondMask = BitMask32(static_cast<uint32_t>(buffer.getInt32()));
    _extensionLength = static_cast<uint32_t>(buffer.getInt32());
    _aspectX = static_cast<uint8_t>(buffer.getInt8());
    _aspectY = static_cast<uint8_t>(buffer.getInt8());
    _byte58 = static_cast<uint8_t>(buffer.getInt8());
    // The fields end after 59 bytes; skipping 5 more leaves the buffer at the end of the 64-byte
    // header, where the data can follow.
    buffer.advance(ReservedBytes);
}

void MediaFrame::serializeAt(Buffer&, int32_t) const {}

void MediaFrame::serialize(Buffer& buffer) const {
    serializeHeader(buffer);
}

// The order and widths must match deserialize() and the offsets in deserializeAt(). The casts to
// signed types only suit the buffer's calls and keep the bits.
void MediaFrame::serializeHeader(Buffer& buffer) const {
    buffer.putInt16(static_cast<int16_t>(_mediaType));
    buffer.putInt16(static_cast<int16_t>(_sequence));
    buffer.putInt32(static_cast<int32_t>(_streamID));
    buffer.putInt32(static_cast<int32_t>(_channelMask.getFlags()));
    buffer.putInt32(static_cast<int32_t>(_payloadLength));
    buffer.putInt64(static_cast<int64_t>(_mediaID));
    _dateTime.serialize(buffer);
    buffer.putInt16(static_cast<int16_t>(_width));
    buffer.putInt16(static_cast<int16_t>(_height));
    buffer.putInt32(static_cast<int32_t>(_timeScale));
    buffer.putInt64(static_cast<int64_t>(_timeStamp));
    buffer.putInt32(static_cast<int32_t>(_secondMask.getFlags()));
    buffer.putInt32(static_cast<int32_t>(_extensionLength));
    buffer.putInt8(static_cast<int8_t>(_aspectX));
    buffer.putInt8(static_cast<int8_t>(_aspectY));
    buffer.putInt8(static_cast<int8_t>(_byte58));
    buffer.fill(0, ReservedBytes);
}

void MediaFrame::serializeData(Buffer& buffer, uint32_t offset, uint32_t count) const {
    if (_data) {
        // The offset counts from the start of the payload and can run on into the extension area.
        // There is no bounds check, so the caller keeps offset + count within both lengths.
        buffer.write(_data + offset, static_cast<int32_t>(count));
    } else {
        // A frame without data still yields count bytes, so what is written agrees with the
        // lengths in the header.
        buffer.fill(0, static_cast<int32_t>(count));
    }
}

int32_t MediaFrame::channel() const {
    const uint32_t flags = _channelMask.getFlags();
    for (int32_t bit = 0; bit < 32; ++bit) {
        // Only a mask with exactly one bit set names a channel: 0x8 gives 3, while 0 and 0xA give
        // -1.
        if (flags == (1u << bit)) {
            return bit;
        }
    }
    return -1;
}

bool MediaFrame::findExtension(uint16_t tag, uint16_t& length, const uint8_t*& value) const {
    // Cleared first, so that a failed search leaves length 0 and a null value.
    length = 0;
    value = nullptr;
    if (_extensionLength < 4 || _data == nullptr) {
        return false;
    }
    const uint8_t* area = _data + _payloadLength;
    const uint32_t size = _extensionLength;
    // The area starts with a 2-byte order mark and a 2-byte record count. A mark other than 0
    // means little-endian for the count and all records.
    const int32_t order = byteorder::load<uint16_t>(area, BigEndian) != 0 ? LittleEndian : BigEndian;
    const uint16_t count = byteorder::load<uint16_t>(area + 2, order);
    uint32_t offset = 4;
    for (uint16_t n = 0; n < count; ++n) {
        // offset never passes size, so the unsigned subtraction can't wrap. With size 20 and a
        // first value of 6 bytes, offset goes from 4 to 14 and 6 bytes remain, enough for another
        // record header.
        if (size - offset < 4) {
            break;
        }
        const uint16_t recordTag = byteorder::load<uint16_t>(area + offset, order);
        const uint16_t recordLength = byteorder::load<uint16_t>(area + offset + 2, order);
        // A record whose value would run past the area ends the search, whatever the count says.
        if (size - offset - 4 < recordLength) {
            break;
        }
        // The first record with the tag wins; later duplicates are not reached.
        if (recordTag == tag) {
            length = recordLength;
            // An empty record is found, but with a null value, so callers must check the length
            // before reading.
            value = recordLength ? area + offset + 4 : nullptr;
            return true;
        }
        offset += 4 + recordLength;
    }
    return false;
}

bool MediaFrame::hasExtension(uint16_t tag) const {
    uint16_t length;
    const uint8_t* value;
    return findExtension(tag, length, value);
}

bool MediaFrame::codecInfo(CodecInfo& out) const {
    uint16_t length;
    const uint8_t* value;
    // A longer record is accepted and a shorter one refused; on refusal out keeps its old content.
    if (!findExtension(CodecInfoTag, length, value) || length < CodecInfo::SerializedSize) {
        return false;
    }
    out = CodecInfo::fromBytes(value);
    return true;
}

void MediaFrame::getFormatCode(uint32_t& out) const {
    uint16_t length;
    const uint8_t* value;
    if (findExtension(PictureFormatTag, length, value) && length >= sizeof out) {
        // Copied bytewise because the value may lie at an unaligned address. Without a usable
        // record out is unchanged, so the caller sets a default beforehand.
        std::memcpy(&out, value, sizeof out);
    }
}

std::string MediaFrame::extensionText(uint16_t tag) const {
    uint16_t length;
    const uint8_t* value;
    if (!findExtension(tag, length, value) || length == 0) {
        return std::string();
    }
    const char* text = reinterpret_cast<const char*>(value);
    // The text may fill its record without a terminator, so the length bounds the search for one.
    // A record of 8 bytes with a zero at index 4 gives 4 characters.
    return std::string(text, strnlen(text, length));
}

std::string MediaFrame::cameraTitle() const {
    return extensionText(CameraTitleTag);
}

std::string MediaFrame::extensionText6() const {
    return extensionText(GpsSentenceTag);
}

std::string MediaFrame::streamConfig() const {
    // A missing record and an empty one both give an empty string, so H264Decoder sees no
    // configuration change between them.
    return extensionText(StreamConfigTag);
}
