#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace marlin {

// Big-endian bit reader over one frame's data. Bits past the end read as zero: no read ever
// leaves the data.
struct BitReader {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0; // in bits

    void reset(const uint8_t* bytes, std::size_t length) {
        data = bytes;
        size = length;
        position = 0;
    }

    // The next n bits (1..32) without consuming them.
    uint32_t peek(int n) const {
        std::size_t byte = position >> 3;
        uint64_t word = 0;
        if (byte + 8 <= size) {
            std::memcpy(&word, data + byte, 8);
            word = __builtin_bswap64(word);
        } else {
            for (std::size_t i = 0; i < 8; ++i)
                word = (word << 8) | (byte + i < size ? data[byte + i] : 0);
        }
        return uint32_t((word << (position & 7)) >> (64 - n));
    }
    void skip(int n) { position += std::size_t(n); }
    uint32_t read(int n) {
        uint32_t value = peek(n);
        position += std::size_t(n);
        return value;
    }
    bool bit() { return read(1) != 0; }
    void alignToByte() { position = (position + 7) & ~std::size_t(7); }
    std::size_t bytePosition() const { return (position + 7) >> 3; }
    void seekByte(std::size_t byte) { position = byte * 8; }
};

} // namespace marlin
