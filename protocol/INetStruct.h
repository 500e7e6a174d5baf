#pragma once

#include <cstdint>

class ByteBuffer;

// A protocol record: read from and written to a ByteBuffer in the buffer's byte order. Reads never go past
// the buffer's limit (a record that runs past it throws BufferException).
class INetStruct {
public:
    virtual ~INetStruct() = default;

    // Reads the record at the buffer's position and advances it.
    virtual void read(ByteBuffer& buffer) = 0;
    // Appends the record.
    virtual void write(ByteBuffer& buffer) const = 0;

    // Stores the declared length (0 when the stream announced none), reads, and answers the bytes read.
    int32_t readFrom(ByteBuffer& buffer, int32_t declaredLength = 0);
    // Writes and answers the bytes written.
    int32_t writeTo(ByteBuffer& buffer) const;

    int32_t declaredLength() const { return _declaredLength; }

private:
    int32_t _declaredLength = 0;
};
