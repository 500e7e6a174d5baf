#pragma once

#include <cstdint>

// A block cipher over caller memory.
class ICipher {
public:
    virtual ~ICipher() = default;
    virtual int32_t getBlockSize() const = 0;
    // Writes the enciphered bytes to output (room for length rounded up to the next whole block, a whole
    // extra block when length is a multiple of it); returns their count, or -1 on failure.
    virtual int32_t encrypt(const uint8_t* input, int32_t length, uint8_t* output) = 0;
    // Writes the deciphered bytes to output (room for length + 16 bytes); returns their count, or -1 on
    // failure (a wrong padding at the end fails).
    virtual int32_t decrypt(const uint8_t* input, int32_t length, uint8_t* output) = 0;
    // Whether the first 16 bytes of input's encryption equal the 16 expected bytes; unused is ignored.
    virtual bool matches(const uint8_t* input, int32_t length, const uint8_t* expected, int32_t unused) = 0;
};
