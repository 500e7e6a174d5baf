#pragma once

#include <cstdint>

#include "basekit/DateTime.h"
#include "protocol/util/PagePosition.h"
#include "vazava/IRecordable.h"

// The timeline's 64-byte record of one stored media, text-in or data element: where its record lies in
// its own track, and the previous timeline element of the same media type and mask.
class TimelineElement : public IRecordable {
public:
    static constexpr uint32_t RecordSize = 64;

    // The time of the record at the offset, read alone.
    static DateTime dateTimeAt(Buffer& buffer, int32_t offset);

    int32_t getSerializedSize() const override { return RecordSize; }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override { writeRecord(buffer); }
    uint32_t headerSize() const override { return RecordSize; }
    uint32_t payloadSize() const override { return 0; }
    BitMask32 mask() const override { return _mask; }
    uint64_t key() const override { return _mediaID; }
    // Only video elements add their mask to a page's element mask.
    bool hasMask() const override { return _mediaType == 0; }
    void writeRecord(Buffer& buffer) const override;
    void writePayload(Buffer&, uint32_t, uint32_t) const override {}
    virtual const DateTime& dateTime() const { return _dateTime; }

    uint32_t mediaType() const { return _mediaType; }
    void setMediaType(uint32_t type) { _mediaType = type; }
    uint16_t sequence() const { return _sequence; }
    void setSequence(uint16_t sequence) { _sequence = sequence; }
    uint32_t streamID() const { return _streamID; }
    void setStreamID(uint32_t id) { _streamID = id; }
    void setMask(const BitMask32& mask) { _mask = mask; }
    const BitMask32& secondaryMask() const { return _secondaryMask; }
    void setSecondaryMask(const BitMask32& mask) { _secondaryMask = mask; }
    void setDateTime(const DateTime& dateTime) { _dateTime = dateTime; }
    uint64_t mediaId() const { return _mediaID; }
    void setMediaId(uint64_t id) { _mediaID = id; }
    const PagePosition& mediaPosition() const { return _mediaPosition; }
    void setMediaPosition(const PagePosition& position) { _mediaPosition = position; }
    // The previous timeline element of the same media type and mask.
    const PagePosition& position() const { return _position; }
    void setPosition(const PagePosition& position) { _position = position; }
    uint32_t size() const { return _size; }
    void setSize(uint32_t size) { _size = size; }

private:
    uint32_t _mediaType = 0;
    uint32_t _streamID = 0;
    DateTime _dateTime;
    uint64_t _mediaID = 0;
    BitMask32 _mask{0};
    BitMask32 _secondaryMask{0};
    uint32_t _size = 0;
    PagePosition _mediaPosition;
    PagePosition _position;
    uint16_t _sequence = 0;
};
