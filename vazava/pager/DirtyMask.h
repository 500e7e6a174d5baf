#pragma once

#include <cstdint>
#include <memory>

#include "basekit/IStringConvertable.h"

// One bit per block of an image; bit i lives in byte i / 8 at bit i mod 8, least significant bit first.
class DirtyMask : public IStringConvertable {
public:
    DirtyMask() = default;
    DirtyMask(const DirtyMask&) = delete;
    DirtyMask& operator=(const DirtyMask&) = delete;

    // n mask bytes, all clear; the array is replaced only when it is too small.
    void resize(uint32_t n);
    void set(uint32_t i) { _bytes[i / 8] |= static_cast<uint8_t>(1u << (i % 8)); }
    bool isSet(uint32_t i) const { return (_bytes[i / 8] >> (i % 8)) & 1u; }
    void clear();
    uint32_t byteCount() const { return _count; }
    uint32_t bitCount() const { return _count * 8; }
    // A mask of no bytes is both clean and all set.
    bool isClean() const;
    bool isAllSet() const;

    // "0b" and one digit per block, block 0 first.
    void toString(IFormatable& out) const override;

private:
    std::unique_ptr<uint8_t[]> _bytes;
    uint32_t _allocated = 0;
    uint32_t _count = 0;
};
