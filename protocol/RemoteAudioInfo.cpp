/*
 * Reads and writes the audio format option as six big or small integers in one fixed order.
 */
#include "protocol/RemoteAudioInfo.h"

#include "basekit/ByteBuffer.h"

void RemoteAudioInfo::read(ByteBuffer& buffer) {
    _format = static_cast<uint16_t>(buffer.getShort());
    _codec = static_cast<uint32_t>(buffer.getInt());
    _sampleRate = static_cast<uint32_t>(buffer.getInt());
    _third = static_cast<uint32_t>(buffer.getInt());
    _fourth = static_cast<uint16_t>(buffer.getShort());
    _fifth = static_cast<uint16_t>(buffer.getShort());
}

// The widths 2 + 4 + 4 + 4 + 2 + 2 add up to the 18 that size answers; a changed field must change
// read, write and size together.
void RemoteAudioInfo::write(ByteBuffer& buffer) const {
    buffer.putShort(static_cast<int16_t>(_format));
    buffer.putInt(static_cast<int32_t>(_codec));
    buffer.putInt(static_cast<int32_t>(_sampleRate));
    buffer.putInt(static_cast<int32_t>(_third));
    buffer.putShort(static_cast<int16_t>(_fourth));
    buffer.putShort(static_cast<int16_t>(_fifth));
}
