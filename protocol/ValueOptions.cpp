/*
 * Encodes and decodes the options made of fixed-width numbers or masks. The number options replace
 * their value on read, while the mask options add the received bits to those already held.
 */
#include "protocol/ValueOptions.h"

#include "basekit/BitMask32.h"
#include "basekit/ByteBuffer.h"

void MobileStreamingOption::read(ByteBuffer& buffer) {
    // The cast undoes the sign of getShort: 0xFFFF is kept as 65535, not -1.
    _value = static_cast<uint16_t>(buffer.getShort());
}

void MobileStreamingOption::write(ByteBuffer& buffer) const {
    buffer.putShort(static_cast<int16_t>(_value));
}

void MaxMediaSizeOption::read(ByteBuffer& buffer) {
    _value = static_cast<uint32_t>(buffer.getInt());
}

void MaxMediaSizeOption::write(ByteBuffer& buffer) const {
    buffer.putInt(static_cast<int32_t>(_value));
}

void MotionZoneOption::read(ByteBuffer& buffer) {
    for (uint16_t& value : _values) {
        value = static_cast<uint16_t>(buffer.getShort());
    }
}

void MotionZoneOption::write(ByteBuffer& buffer) const {
    for (uint16_t value : _values) {
        buffer.putShort(static_cast<int16_t>(value));
    }
}

// Bits are only ever added: with the default 3, a received first mask of 4 gives 7, and reading
// again into the same record clears nothing.
void PushNotifyOption::read(ByteBuffer& buffer) {
    _first |= buffer.getBitMask32().getFlags();
    _second |= buffer.getBitMask32().getFlags();
}

void PushNotifyOption::write(ByteBuffer& buffer) const {
    buffer.putBitMask32(BitMask32(_first));
    buffer.putBitMask32(BitMask32(_second));
}

void EnableSetupBtsOption::read(ByteBuffer& buffer) {
    _mask |= buffer.getBitMask32().getFlags();
}

void EnableSetupBtsOption::write(ByteBuffer& buffer) const {
    buffer.putBitMask32(BitMask32(_mask));
}
