#pragma once

#include <cstdint>

#include "basekit/BitMask32.h"
#include "basekit/Buffer.h"
#include "basekit/ISerializable.h"

// An element a track stores: a fixed-size record, for media followed by a payload.
class IRecordable : public ISerializable {
public:
    // Bytes of the record.
    virtual uint32_t headerSize() const = 0;
    // Bytes of payload behind the record.
    virtual uint32_t payloadSize() const = 0;
    virtual BitMask32 mask() const = 0;
    virtual uint64_t key() const = 0;
    // Whether the track ORs the mask into the page's element mask.
    virtual bool hasMask() const = 0;
    // The record at the buffer's position, which moves on.
    virtual void writeRecord(Buffer& buffer) const = 0;
    // Payload bytes offset to offset + length - 1 at the buffer's position, which moves on.
    virtual void writePayload(Buffer& buffer, uint32_t offset, uint32_t length) const = 0;
};
