/*
 * Converts the entries of playback replies to and from their wire form, one field after another
 * with no tags or lengths between fixed fields. Each write puts the fields in the order its read
 * takes them, so the two must be changed together, along with kSize, which the count check in
 * readEntries relies on. Unsigned fields pass through the buffer's signed calls by casts that keep
 * their bits.
 */
#include "protocol/playback/PlaybackEntries.h"

#include <cstring>

#include "basekit/ByteBuffer.h"

// The 24 bytes of kSize are 4 for the id, 16 for the interval and 4 for the mask.
void TimeSlice::read(ByteBuffer& buffer) {
    sectionId = static_cast<uint32_t>(buffer.getInt());
    interval = buffer.getInterval();
    channels = buffer.getBitMask32();
}

void TimeSlice::write(ByteBuffer& buffer) const {
    buffer.putInt(static_cast<int32_t>(sectionId));
    buffer.putInterval(interval);
    buffer.putBitMask32(channels);
}

void EventEntry::read(ByteBuffer& buffer) {
    kind = buffer.get();
    carried = buffer.get();
    channels = buffer.getBitMask32();
    time = buffer.getDateTime();
    eventId = static_cast<uint64_t>(buffer.getLong());
    position.read(buffer);
}

void EventEntry::write(ByteBuffer& buffer) const {
    buffer.put(kind);
    buffer.put(carried);
    buffer.putBitMask32(channels);
    buffer.putDateTime(time);
    buffer.putLong(static_cast<int64_t>(eventId));
    position.write(buffer);
}

void TextInEntry::read(ByteBuffer& buffer) {
    mediaId = static_cast<uint64_t>(buffer.getLong());
    jumpValue = static_cast<uint32_t>(buffer.getInt());
    time = buffer.getDateTime();
    word = static_cast<uint32_t>(buffer.getInt());
    half = static_cast<uint16_t>(buffer.getShort());
    channels = buffer.getBitMask32();
    // The wire field need not be terminated, so strnlen stops at 63. Clearing text first drops any
    // bytes after the first zero and keeps text[63] as terminator.
    char bytes[kTextBytes];
    buffer.getBytes(bytes, kTextBytes);
    std::memset(text, 0, sizeof text);
    std::memcpy(text, bytes, strnlen(bytes, kTextBytes));
}

void TextInEntry::write(ByteBuffer& buffer) const {
    buffer.putLong(static_cast<int64_t>(mediaId));
    buffer.putInt(static_cast<int32_t>(jumpValue));
    buffer.putDateTime(time);
    buffer.putInt(static_cast<int32_t>(word));
    buffer.putShort(static_cast<int16_t>(half));
    buffer.putBitMask32(channels);
    // Sends 63 bytes; the terminator in text[63] stays behind.
    buffer.putBytes(text, kTextBytes);
}

void TextInEntry::setText(const char* value) {
    std::memset(text, 0, sizeof text);
    // strncpy adds no terminator to a value of 63 characters or more; the zero left by memset
    // provides it.
    std::strncpy(text, value, kTextBytes);
}

IdNamePair::IdNamePair(uint32_t storageType, const char* storageId) : storageType(storageType) {
    // Copies at most 255 characters into a member already initialized to zeros, so the last byte
    // remains the terminator.
    std::strncpy(this->storageId, storageId, kIdSize - 1);
}

void IdNamePair::read(ByteBuffer& buffer) {
    storageType = static_cast<uint32_t>(buffer.getInt());
    // The capacity is passed along because the string's length comes from the wire.
    buffer.getStringInto(storageId, kIdSize);
}

void IdNamePair::write(ByteBuffer& buffer) const {
    buffer.putInt(static_cast<int32_t>(storageType));
    buffer.putString(storageId);
}

void AdditionalDataEntry::read(ByteBuffer& buffer) {
    section = static_cast<uint32_t>(buffer.getInt());
    speedPulse = static_cast<uint32_t>(buffer.getInt());
    vehicle = buffer.get();
    // The cast restores the sign, so a byte of 0xFF becomes -1.
    gSensorX = static_cast<int8_t>(buffer.get());
    gSensorY = static_cast<int8_t>(buffer.get());
    gSensorZ = static_cast<int8_t>(buffer.get());
}

void AdditionalDataEntry::write(ByteBuffer& buffer) const {
    buffer.putInt(static_cast<int32_t>(section));
    buffer.putInt(static_cast<int32_t>(speedPulse));
    buffer.put(vehicle);
    buffer.put(static_cast<uint8_t>(gSensorX));
    buffer.put(static_cast<uint8_t>(gSensorY));
    buffer.put(static_cast<uint8_t>(gSensorZ));
}
