/*
 * Holds one event in memory and presents it to the track code as an IRecordable whose whole
 * content is a fixed-size header without payload. Tracks find and cut events by the mediaID it
 * returns as key, and the setters fill it before writing.
 */
#pragma once

#include <cstdint>

#include "basekit/DateTime.h"
#include "protocol/util/PagePosition.h"
#include "vazava/IRecordable.h"

// A stored event record (64 bytes): its kind, channels, time and the timeline element of its frame.
class EventElement : public IRecordable {
public:
    // Must equal what writeRecord puts out, since deserialize advances by this amount.
    static constexpr uint32_t RecordSize = 64;

    int32_t getSerializedSize() const override { return RecordSize; }
    void deserializeAt(Buffer& buffer, int32_t offset) override;
    void deserialize(Buffer& buffer) override;
    void serializeAt(Buffer& buffer, int32_t offset) const override;
    void serialize(Buffer& buffer) const override { writeRecord(buffer); }

    uint32_t headerSize() const override { return RecordSize; }
    uint32_t payloadSize() const override { return 0; }
    // An empty mask means the event belongs to no particular channel; EventTrack::matchesChannels
    // accepts it for every query.
    BitMask32 mask() const override { return _channel; }
    uint64_t key() const override { return _mediaID; }
    bool hasMask() const override { return true; }
    void writeRecord(Buffer& buffer) const override;
    void writePayload(Buffer&, uint32_t, uint32_t) const override {}
    virtual const DateTime& dateTime() const { return _dateTime; }

    uint8_t type() const { return _type; }
    void setType(uint8_t type) { _type = type; }
    void setDateTime(const DateTime& dateTime) { _dateTime = dateTime; }
    const BitMask32& channel() const { return _channel; }
    void setChannel(const BitMask32& channel) { _channel = channel; }
    const PagePosition& timelinePosition() const { return _timelinePosition; }
    void setTimelinePosition(const PagePosition& position) { _timelinePosition = position; }
    uint64_t mediaID() const { return _mediaID; }
    void setMediaID(uint64_t mediaID) { _mediaID = mediaID; }
    uint32_t recordingSectionID() const { return _recordingSectionID; }
    void setRecordingSectionID(uint32_t id) { _recordingSectionID = id; }
    uint8_t eventID() const { return _eventID; }
    void setEventID(uint8_t id) { _eventID = id; }

private:
    // Values 1 to 6 have a text in EventTrack::typeText; the default 0 reads as unknown.
    uint8_t _type = 0;
    DateTime _dateTime;
    BitMask32 _channel{0};
    // Page and offset in the timeline track. EventTrack::changeTimelineInfo replaces the page when
    // it changes and keeps the offset.
    PagePosition _timelinePosition;
    uint64_t _mediaID = 0;
    uint32_t _recordingSectionID = 0;
    uint8_t _eventID = 0;
};
