#pragma once

#include <cstdint>

class Buffer;

// A value with a binary form on a Buffer, multi-byte fields in the buffer's byte order.
class ISerializable {
public:
    virtual ~ISerializable() = default;
    virtual int32_t getSerializedSize() const = 0;
    // Reads at an absolute offset without moving the position.
    virtual void deserializeAt(Buffer& buffer, int32_t offset) = 0;
    // Reads at the position and advances it.
    virtual void deserialize(Buffer& buffer) = 0;
    virtual void serializeAt(Buffer& buffer, int32_t offset) const = 0;
    virtual void serialize(Buffer& buffer) const = 0;
};
