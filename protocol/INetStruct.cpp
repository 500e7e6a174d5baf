/*
 * Wraps the virtual read and write and derives byte counts from buffer positions.
 */
#include "protocol/INetStruct.h"

#include "basekit/ByteBuffer.h"

int32_t INetStruct::readFrom(ByteBuffer& buffer, int32_t declaredLength) {
    // Stored before reading, because records such as EncryptionKey consult it inside read.
    _declaredLength = declaredLength;
    const int32_t before = buffer.position();
    read(buffer);
    return buffer.position() - before;
}

int32_t INetStruct::writeTo(ByteBuffer& buffer) const {
    const int32_t before = buffer.position();
    write(buffer);
    return buffer.position() - before;
}
