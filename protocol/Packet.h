#pragma once

#include <cstdint>

#include "basekit/ByteBuffer.h"

// One protocol packet: the 8-byte header (magic 0x0617, u16 type, s32 body length) and the body, in
// big-endian order. A building packet owns growing storage and never overflows while it is written; a
// wrapping packet points at bytes that somebody else owns (a session's receive buffer).
class Packet : public ByteBuffer {
public:
    static constexpr uint16_t kMagic = 0x0617;
    static constexpr int32_t kHeaderSize = 8;
    static constexpr int32_t kOrder = 1;
    static constexpr int32_t kGrowStep = 4096;

    // The building packet: 4096 bytes of owned storage.
    Packet();
    struct Wrapping {};
    // The wrapping packet: no storage until wrap.
    explicit Packet(Wrapping);

    ByteBuffer& putBuffer(const ByteBuffer& source) override;
    ByteBuffer& putBytesFrom(const void* array, int32_t offset, int32_t n) override;
    ByteBuffer& putBytes(const void* array, int32_t n) override;
    ByteBuffer& put(uint8_t value) override;
    ByteBuffer& putShort(int16_t value) override;
    ByteBuffer& putInt(int32_t value) override;
    ByteBuffer& putLong(int64_t value) override;

    // Starts a packet of the type in this object: header written, position at the body.
    void begin(uint16_t type);
    // Pads the body with zeros to a multiple of 4 when pad is set, flips, and writes the body length.
    // Afterwards the remaining bytes are exactly the bytes to send.
    void end(bool pad);

    uint16_t type();
    int32_t bodyLength();
    bool hasValidMagic();
    // Position 8, limit 8 + body length (growing the storage when the body does not fit).
    void prepareBody();
    // The header check of a receiver: magic and 0 <= body length <= maxBodyLength.
    bool hasValidHeader(int32_t maxBodyLength);

private:
    // Grows by step when fewer than n bytes fit before the capacity.
    void ensure(int32_t n, int32_t step);
};
