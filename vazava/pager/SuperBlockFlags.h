/*
 * Stores a 32-bit flag mask as one word of a buffer, at a given offset or at the buffer's
 * position. Reading replaces the whole mask, so no earlier bits survive.
 */
#pragma once

#include <cstdint>

#include "basekit/BitMask32.h"
#include "basekit/Buffer.h"
#include "basekit/ISerializable.h"

// The super block's flag word; the system gives no bit a meaning.
class SuperBlockFlags : public ISerializable, public BitMask32 {
public:
    SuperBlockFlags() : BitMask32(0) {}
    explicit SuperBlockFlags(uint32_t flags) : BitMask32(flags) {}

    int32_t getSerializedSize() const override { return 4; }
    // The casts between signed and unsigned keep all 32 bits, the top one included.
    void deserializeAt(Buffer& buffer, int32_t offset) override {
        *this = SuperBlockFlags(static_cast<uint32_t>(buffer.getInt32At(offset)));
    }
    void deserialize(Buffer& buffer) override { *this = SuperBlockFlags(static_cast<uint32_t>(buffer.getInt32())); }
    void serializeAt(Buffer& buffer, int32_t offset) const override {
        buffer.putInt32At(offset, static_cast<int32_t>(getFlags()));
    }
    void serialize(Buffer& buffer) const override { buffer.putInt32(static_cast<int32_t>(getFlags())); }
};
