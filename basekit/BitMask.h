#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "basekit/IEquatable.h"
#include "basekit/IStringConvertable.h"

// N bytes of flags, one bit per camera: camera n (from 1) is bit (n-1) mod 8 of byte (n-1)/8.
template <size_t N>
class BitMask : public IStringConvertable, public IEquatable<BitMask<N>> {
public:
    static constexpr size_t kBits = N * 8;

    BitMask() = default;

    // Bit n counts from 0; bits past the last are never set.
    bool test(size_t n) const { return n < kBits && (_bytes[n / 8] >> (n % 8)) & 1u; }
    void set(size_t n, bool on = true) {
        if (n >= kBits) {
            return;
        }
        const uint8_t bit = static_cast<uint8_t>(1u << (n % 8));
        _bytes[n / 8] = static_cast<uint8_t>(on ? _bytes[n / 8] | bit : _bytes[n / 8] & ~bit);
    }
    bool isEmpty() const {
        for (const uint8_t byte : _bytes) {
            if (byte != 0) {
                return false;
            }
        }
        return true;
    }
    // Bits 0 to 31, bit n as bit n.
    uint32_t low32() const {
        uint32_t flags = 0;
        for (size_t i = 0; i < 4 && i < N; ++i) {
            flags |= static_cast<uint32_t>(_bytes[i]) << (8 * i);
        }
        return flags;
    }
    const std::array<uint8_t, N>& bytes() const { return _bytes; }

    // "0b" and a digit per bit, the highest first.
    void toString(IFormatable& out) const override {
        char text[2 + kBits + 1] = {'0', 'b'};
        for (size_t bit = 0; bit < kBits; ++bit) {
            text[2 + kBits - 1 - bit] = test(bit) ? '1' : '0';
        }
        text[2 + kBits] = '\0';
        out.format("%s", text);
    }

    bool equals(const BitMask& other) const override { return _bytes == other._bytes; }
    friend bool operator==(const BitMask& a, const BitMask& b) { return a.equals(b); }

private:
    std::array<uint8_t, N> _bytes{};
};
