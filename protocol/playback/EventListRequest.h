/*
 * Defines the body of an event search: a time interval, a channel mask, the wanted event kinds and
 * an item limit.
 */
#pragma once

#include <cstdint>

#include "basekit/BitMask32.h"
#include "basekit/Interval.h"
#include "protocol/INetStruct.h"

// The event kinds of an event search, as bits.
enum PlaybackEventKind : uint32_t {
    // Each kind has its own bit, so kinds combine by OR: motion with video loss is 1 | 4 = 5.
    EVENT_MOTION = 1,
    EVENT_SENSOR = 2,
    EVENT_VIDEO_LOSS = 4,
    EVENT_TEXT_IN = 8,
    EVENT_PANIC = 16,
    EVENT_GRAVITY_SENSOR = 32,
    EVENT_IP_CAMERA = 64,
};

// The body of an event-list request.
class EventListRequest : public INetStruct {
public:
    // Interval 16, channel mask 4 and two 4-byte words.
    static constexpr int32_t kSize = 28;

    EventListRequest() = default;
    EventListRequest(const Interval& interval, const BitMask32& channels, uint32_t eventTypes,
                     uint32_t maxItemCount)
        : interval(interval), channels(channels), eventTypes(eventTypes), maxItemCount(maxItemCount) {}

    void read(ByteBuffer& buffer) override;
    void write(ByteBuffer& buffer) const override;

    Interval interval{DateTime(), DateTime()};
    BitMask32 channels{0};
    uint32_t eventTypes = 0;
    uint32_t maxItemCount = 0;
};
