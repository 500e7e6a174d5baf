/*
 * Copies the three position words unchanged and in order, so an echoed position equals the one
 * received.
 */
#include "protocol/playback/MediaPosition.h"

#include "basekit/ByteBuffer.h"

void MediaPosition::read(ByteBuffer& buffer) {
    for (uint32_t& word : _words) {
        word = static_cast<uint32_t>(buffer.getInt());
    }
}

void MediaPosition::write(ByteBuffer& buffer) const {
    for (uint32_t word : _words) {
        buffer.putInt(static_cast<int32_t>(word));
    }
}
