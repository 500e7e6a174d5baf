/*
 * Narrows the record type to the one byte that derived writes put first.
 */
#include "protocol/TypedRecord.h"

#include "basekit/ByteBuffer.h"

void TypedRecord::writeType(ByteBuffer& buffer) const {
    buffer.put(static_cast<uint8_t>(_recordType));
}
