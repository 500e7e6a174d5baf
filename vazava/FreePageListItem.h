/*
 * Describes one run by its first and last page and converts it to and from two consecutive 32-bit
 * fields. The forms taking an offset address the buffer directly, while the others work at its
 * current position. No order of the ends is checked here, so the list has to validate a run before
 * using it.
 */
#pragma once

#include <cstdint>

#include "basekit/Buffer.h"
#include "basekit/ISerializable.h"

// A run of free pages, both ends included (8 bytes in the page byte order).
class FreePageListItem : public ISerializable {
public:
    static constexpr int32_t Size = 8;

    FreePageListItem() = default;
    FreePageListItem(uint32_t first, uint32_t last) : _first(first), _last(last) {}

    uint32_t first() const { return _first; }
    uint32_t last() const { return _last; }
    void setFirst(uint32_t first) { _first = first; }
    void setLast(uint32_t last) { _last = last; }
    // Both ends count, so 5 to 7 has length 3 and a single page has length 1. A default item, 0 to
    // 0, also has length 1 and is not an empty run.
    uint32_t length() const { return _last - _first + 1; }
    bool contains(uint32_t page) const { return _first <= page && page <= _last; }
    bool operator==(const FreePageListItem& other) const { return _first == other._first && _last == other._last; }

    int32_t getSerializedSize() const override { return Size; }
    void deserializeAt(Buffer& buffer, int32_t offset) override {
        // The buffer deals in signed values; the casts keep page numbers above 0x7FFFFFFF intact.
        _first = static_cast<uint32_t>(buffer.getInt32At(offset));
        _last = static_cast<uint32_t>(buffer.getInt32At(offset + 4));
    }
    void deserialize(Buffer& buffer) override {
        _first = static_cast<uint32_t>(buffer.getInt32());
        _last = static_cast<uint32_t>(buffer.getInt32());
    }
    void serializeAt(Buffer& buffer, int32_t offset) const override {
        buffer.putInt32At(offset, static_cast<int32_t>(_first));
        buffer.putInt32At(offset + 4, static_cast<int32_t>(_last));
    }
    void serialize(Buffer& buffer) const override {
        buffer.putInt32(static_cast<int32_t>(_first));
        buffer.putInt32(static_cast<int32_t>(_last));
    }

private:
    uint32_t _first = 0;
    uint32_t _last = 0;
};
