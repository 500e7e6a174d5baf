/*
 * Converts a play request between its fields and its 36-byte body: 4 for the play type, 16 for the
 * interval, 4 for the mask and 12 for the last three words. Both methods must keep this order.
 */
#include "protocol/playback/PlayRequest.h"

#include "basekit/ByteBuffer.h"

void PlayRequest::read(ByteBuffer& buffer) {
    playType = static_cast<uint32_t>(buffer.getInt());
    interval = buffer.getInterval();
    channels = buffer.getBitMask32();
    direction = static_cast<uint32_t>(buffer.getInt());
    argument = static_cast<uint32_t>(buffer.getInt());
    streams = static_cast<uint32_t>(buffer.getInt());
}

void PlayRequest::write(ByteBuffer& buffer) const {
    buffer.putInt(static_cast<int32_t>(playType));
    buffer.putInterval(interval);
    buffer.putBitMask32(channels);
    buffer.putInt(static_cast<int32_t>(direction));
    buffer.putInt(static_cast<int32_t>(argument));
    buffer.putInt(static_cast<int32_t>(streams));
}
