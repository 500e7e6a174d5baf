#pragma once

#include <cstdint>

#include "basekit/IComparable.h"
#include "basekit/IStringConvertable.h"

// 32 flags, bit n for channel n (camera, sensor or alarm output n, from 0).
class BitMask32 : public IStringConvertable, public IComparable<BitMask32> {
public:
    explicit BitMask32(uint32_t flags) : _flags(flags) {}
    BitMask32(const BitMask32& other) = default;
    BitMask32& operator=(const BitMask32& other) = default;

    uint32_t getFlags() const { return _flags; }

    // Whether bit (n modulo 32) is set.
    bool test(int32_t n) const { return (_flags >> (static_cast<uint32_t>(n) % 32)) & 1u; }
    bool isEmpty() const { return _flags == 0; }
    void merge(const BitMask32& other) { _flags |= other._flags; }
    void setAll() { _flags = 0xFFFFFFFFu; }
    // True when other is empty (it stands for every channel), else whether the masks share a bit.
    bool overlaps(const BitMask32& other) const { return other.isEmpty() || (_flags & other._flags) != 0; }

    // "0b" and 32 digits, bit 31 first.
    void toString(IFormatable& out) const override;

    bool equals(const BitMask32& other) const override { return _flags == other._flags; }
    bool lessThan(const BitMask32& other) const override { return _flags < other._flags; }
    bool greaterThan(const BitMask32& other) const override { return _flags > other._flags; }
    friend bool operator==(const BitMask32& a, const BitMask32& b) { return a.equals(b); }
    friend bool operator<(const BitMask32& a, const BitMask32& b) { return a.lessThan(b); }

private:
    uint32_t _flags;
};
