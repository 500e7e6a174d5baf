/*
 * Converts an event search between its fields and its 28-byte body; read and write must keep the
 * same field order, as nothing in the body marks the fields.
 */
#include "protocol/playback/EventListRequest.h"

#include "basekit/ByteBuffer.h"

void EventListRequest::read(ByteBuffer& buffer) {
    interval = buffer.getInterval();
    channels = buffer.getBitMask32();
    eventTypes = static_cast<uint32_t>(buffer.getInt());
    maxItemCount = static_cast<uint32_t>(buffer.getInt());
}

void EventListRequest::write(ByteBuffer& buffer) const {
    buffer.putInterval(interval);
    buffer.putBitMask32(channels);
    buffer.putInt(static_cast<int32_t>(eventTypes));
    buffer.putInt(static_cast<int32_t>(maxItemCount));
}
