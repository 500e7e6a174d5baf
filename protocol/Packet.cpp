/*
 * Builds outgoing packets and opens received ones over a single buffer. A sender calls begin, puts
 * the body and finishes with end; a receiver calls hasValidHeader before prepareBody, which takes
 * the announced length as it stands. The put overrides make room first and then leave the writing
 * to ByteBuffer.
 */
#include "protocol/Packet.h"

Packet::Packet() : ByteBuffer(kGrowStep) {
    setOrder(kOrder);
}

Packet::Packet(Wrapping) {
    setOrder(kOrder);
}

void Packet::ensure(int32_t n, int32_t step) {
    // One step is enough: the callers ask for at most 8 bytes and add 4096.
    if (capacity() < position() + n) {
        expand(step);
    }
}

ByteBuffer& Packet::putBuffer(const ByteBuffer& source) {
    // What the free space lacks: 100 bytes at position 4090 of 4096 give 100 - 6 = 94.
    const int32_t shortfall = source.remaining() - (capacity() - position());
    if (shortfall > 0) {
        expand(shortfall);
    }
    return ByteBuffer::putBuffer(source);
}

ByteBuffer& Packet::putBytesFrom(const void* array, int32_t offset, int32_t n) {
    const int32_t shortfall = n - (capacity() - position());
    if (shortfall > 0) {
        expand(shortfall);
    }
    return ByteBuffer::putBytesFrom(array, offset, n);
}

ByteBuffer& Packet::putBytes(const void* array, int32_t n) {
    return putBytesFrom(array, 0, n);
}

ByteBuffer& Packet::put(uint8_t value) {
    ensure(1, kGrowStep);
    return ByteBuffer::put(value);
}

ByteBuffer& Packet::putShort(int16_t value) {
    ensure(2, kGrowStep);
    return ByteBuffer::putShort(value);
}

ByteBuffer& Packet::putInt(int32_t value) {
    ensure(4, kGrowStep);
    return ByteBuffer::putInt(value);
}

ByteBuffer& Packet::putLong(int64_t value) {
    ensure(8, kGrowStep);
    return ByteBuffer::putLong(value);
}

void Packet::begin(uint16_t type) {
    clear();
    putShortAt(0, static_cast<int16_t>(kMagic));
    putShortAt(2, static_cast<int16_t>(type));
    // A placeholder, since the length is known only in end.
    putIntAt(4, 0);
    setPosition(kHeaderSize);
}

void Packet::end(bool pad) {
    const int32_t body = position() - kHeaderSize;
    // A body of 6 bytes gets two zeros, one of 8 none.
    if (pad && body % 4 != 0) {
        for (int32_t i = body % 4; i < 4; ++i) {
            put(0);
        }
    }
    flip();
    // Must follow flip, which turns the end of the padded body into the limit.
    putIntAt(4, limit() - kHeaderSize);
}

uint16_t Packet::type() {
    return static_cast<uint16_t>(getShortAt(2));
}

int32_t Packet::bodyLength() {
    return getIntAt(4);
}

bool Packet::hasValidMagic() {
    return static_cast<uint16_t>(getShortAt(0)) == kMagic;
}

bool Packet::hasValidHeader(int32_t maxBodyLength) {
    if (!hasValidMagic()) {
        return false;
    }
    const int32_t length = bodyLength();
    // The length is signed, so one with its top bit set is refused as negative.
    return length >= 0 && length <= maxBodyLength;
}

void Packet::prepareBody() {
    const int32_t length = bodyLength();
    // A body of 5000 in 4096 bytes of storage lacks 5000 - 4088 = 912.
    if (capacity() - kHeaderSize < length) {
        expand(length - (capacity() - kHeaderSize));
    }
    setLimit(kHeaderSize + length);
    setPosition(kHeaderSize);
}
