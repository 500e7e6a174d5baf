/*
 * Holds one record as plain values between reading it from a buffer and writing it back. The
 * serialising methods move all fields at once, and the setters change single fields in memory
 * without touching a buffer. The object owns everything it stores, text included, so copies are
 * independent.
 */
#pragma once

#include <cstdint>

#include "basekit/BitMask32.h"
#include "basekit/DateTime.h"
#include "basekit/ISerializable.h"

// One data record of a recorder as a 128-byte record of its own.
class DataFrame : public ISerializable {
public:
    // The fields add up to exactly this: 40 bytes before the text, 84 of text and 4 after it. A
    // resized field breaks the sum unless another gives way.
    static constexpr int32_t SerializedSize = 128;
    static constexpr int32_t TextSize = 84;

    DataFrame() = default;
    DataFrame(const DataFrame& other) = default;
    DataFrame& operator=(const DataFrame& other) = default;
    ~DataFrame() override = default;

    int32_t getSerializedSize() const override { return SerializedSize; }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override;

    // There is no setter: the type changes only by reading a record or by assignment from another
    // one.
    uint16_t type() const { return _type; }
    uint16_t sequence() const { return _sequence; }
    void setSequence(uint16_t sequence) { _sequence = sequence; }
    uint32_t streamID() const { return _streamID; }
    void setStreamID(uint32_t id) { _streamID = id; }
    BitMask32 channelMask() const { return _channelMask; }
    void setChannelMask(BitMask32 mask) { _channelMask = mask; }
    uint64_t mediaID() const { return _mediaID; }
    void setMediaID(uint64_t id) { _mediaID = id; }
    DateTime dateTime() const { return _dateTime; }
    void setDateTime(const DateTime& dateTime) { _dateTime = dateTime; }
    // The second mask.
    BitMask32 eventMask() const { return _eventMask; }
    void setEventMask(BitMask32 mask) { _eventMask = mask; }
    uint32_t dataWordA() const { return _dataWordA; }
    void setDataWordA(uint32_t word) { _dataWordA = word; }
    uint8_t dataByte() const { return _dataByte; }
    void setDataByte(uint8_t value) { _dataByte = value; }
    // Points at the three bytes inside this object, so it is valid only as long as the object
    // lives and shows later changes.
    const uint8_t* codes() const { return _codes; }
    // The low byte of each of the three values.
    void setCodes(const uint32_t* values);
    uint32_t dataWordB() const { return _dataWordB; }
    void setDataWordB(uint32_t word) { _dataWordB = word; }
    // Zero-terminated, at most 83 characters.
    const char* text() const { return _text; }
    void setText(const char* text);

private:
    // A record built from nothing is written with type 4.
    uint16_t _type = 4;
    uint16_t _sequence = 0;
    uint32_t _streamID = 0;
    BitMask32 _channelMask{0};
    uint64_t _mediaID = 0;
    DateTime _dateTime;
    BitMask32 _eventMask{0};
    uint32_t _dataWordA = 0;
    uint8_t _dataByte = 0;
    uint8_t _codes[3] = {0, 0, 0};
    // The last byte is zero at all times: the initialiser, setText and deserializeAt each see to
    // it, and text() relies on it.
    char _text[TextSize] = {};
    uint32_t _dataWordB = 0;
};
