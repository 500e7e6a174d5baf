/*
 * Holds the common state of timeline elements in the form a track needs. The media ID returned by
 * key() becomes the first and last key of a page when Track appends the element, and it is what
 * truncation compares. The channel mask returned by mask() is merged into the page's element mask.
 */
#pragma once

#include <cstdint>

#include "basekit/DateTime.h"
#include "vazava/IRecordable.h"

// The fields that media, data and text-in elements share; the media ID is the key.
class TimelineLinkedElement : public IRecordable {
public:
    BitMask32 mask() const override { return _channelMask; }
    uint64_t key() const override { return _mediaID; }

    const BitMask32& channelMask() const { return _channelMask; }
    void setChannelMask(const BitMask32& mask) { _channelMask = mask; }
    const BitMask32& secondaryMask() const { return _secondaryMask; }
    // mask() in this class leaves the secondary mask out, so setting it does not change what a
    // page records about its channels.
    void setSecondaryMask(const BitMask32& mask) { _secondaryMask = mask; }
    const DateTime& dateTime() const { return _dateTime; }
    void setDateTime(const DateTime& dateTime) { _dateTime = dateTime; }
    uint64_t mediaID() const { return _mediaID; }
    void setMediaID(uint64_t mediaID) { _mediaID = mediaID; }
    uint16_t mediaType() const { return _mediaType; }
    void setMediaType(uint16_t type) { _mediaType = type; }
    uint32_t streamID() const { return _streamID; }
    void setStreamID(uint32_t streamID) { _streamID = streamID; }
    uint16_t sequence() const { return _sequence; }
    void setSequence(uint16_t sequence) { _sequence = sequence; }

protected:
    BitMask32 _channelMask{0};
    BitMask32 _secondaryMask{0};
    DateTime _dateTime;
    uint64_t _mediaID = 0;
    uint16_t _mediaType = 0;
    uint32_t _streamID = 0;
    uint16_t _sequence = 0;
};
