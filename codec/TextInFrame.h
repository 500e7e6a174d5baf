/*
 * Holds a text line with the header values that travel with it, and converts it to and from a
 * fixed-size record. Setters change the fields in memory, and nothing reaches a buffer until one
 * of the serialize methods is called. Unlike a MediaFrame, it owns its text, so it may outlive the
 * buffer it was read from and can be copied freely.
 */
#pragma once

#include <cstdint>

#include "basekit/BitMask32.h"
#include "basekit/DateTime.h"
#include "basekit/ISerializable.h"

// One line of text-in (point-of-sale) text as a 128-byte record of its own.
class TextInFrame : public ISerializable {
public:
    // Size of the record in a buffer, not of this object; the text at offset 60, its 64 bytes and
    // 4 closing zeros add up to it.
    static constexpr int32_t SerializedSize = 128;
    // Includes the terminating zero.
    static constexpr int32_t TextSize = 64;

    TextInFrame() = default;
    TextInFrame(const TextInFrame& other) = default;
    TextInFrame& operator=(const TextInFrame& other) = default;
    ~TextInFrame() override = default;

    int32_t getSerializedSize() const override { return SerializedSize; }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override;

    uint16_t type() const { return _type; }
    void setType(uint16_t type) { _type = type; }
    uint16_t sequence() const { return _sequence; }
    void setSequence(uint16_t sequence) { _sequence = sequence; }
    // The stream id.
    uint32_t headerWord() const { return _headerWord; }
    void setHeaderWord(uint32_t word) { _headerWord = word; }
    DateTime dateTime() const { return _dateTime; }
    void setDateTime(const DateTime& dateTime) { _dateTime = dateTime; }
    BitMask32 channelMask() const { return _channelMask; }
    void setChannelMask(BitMask32 mask) { _channelMask = mask; }
    BitMask32 secondMask() const { return _secondMask; }
    void setSecondMask(BitMask32 mask) { _secondMask = mask; }
    uint64_t mediaID() const { return _mediaID; }
    void setMediaID(uint64_t id) { _mediaID = id; }
    // The words at 32 and 36 have no setter: they are 0 unless read from a record, and are then
    // written back unchanged.
    uint32_t word32() const { return _word32; }
    uint32_t word36() const { return _word36; }
    uint32_t word52() const { return _word52; }
    void setWord52(uint32_t word) { _word52 = word; }
    // Bit 0 of the flags.
    bool isTransactionStart() const { return _flags.test(0); }
    void setTransactionStart(bool on) { setFlag(0, on); }
    // Bit 1 of the flags.
    bool isTransactionEnd() const { return _flags.test(1); }
    void setTransactionEnd(bool on) { setFlag(1, on); }
    BitMask32 flags() const { return _flags; }
    // Zero-terminated, at most 63 characters.
    const char* text() const { return _text; }
    void setText(const char* text);

private:
    // Sets or clears one bit and leaves the others as they were read.
    void setFlag(int32_t bit, bool on);
    // Needs 63 readable bytes; deserializeAt makes sure of them by reading the record's last byte
    // first.
    void readText(const uint8_t* bytes);

    // Equals TextInMedia, the media type of text-in frames.
    uint16_t _type = 3;
    uint16_t _sequence = 0;
    uint32_t _headerWord = 0;
    BitMask32 _channelMask{0};
    uint64_t _mediaID = 0;
    DateTime _dateTime;
    uint32_t _word32 = 0;
    uint32_t _word36 = 0;
    BitMask32 _secondMask{0};
    uint32_t _word52 = 0;
    // Kept whole, so bits other than the two transaction bits survive reading and writing.
    BitMask32 _flags{0};
    // The last byte stays zero in both ways of filling it, which text() relies on.
    char _text[TextSize] = {};
};
