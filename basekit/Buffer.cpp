/*
 * Implements the bounds rules of a view over foreign memory. Reads and pointers outside the limit
 * throw, whereas writes and fills that do not fit are skipped whole, never cut short. The relative
 * calls work at _position and then move it.
 */
#include "basekit/Buffer.h"

#include <cstring>

#include "basekit/BufferException.h"

Buffer::Buffer() : _data(nullptr), _capacity(0), _position(0), _limit(0), _order(nativeOrder()) {}

// A virtual call during construction runs this class's attach, even when a derived class overrides
// it.
Buffer::Buffer(void* data, int32_t size, int32_t order) : Buffer() {
    attach(data, size, order);
}

void Buffer::attach(void* data, int32_t size, int32_t order) {
    _data = static_cast<uint8_t*>(data);
    _capacity = size;
    _limit = size;
    _position = 0;
    _order = order;
}

uint8_t* Buffer::pointerAt(int32_t offset) {
    // Size 0 lets the offset equal the limit, giving a pointer just past the last byte.
    if (!fitsWithin(offset, 0, _limit)) {
        throw BufferException(EXCEPTION_SITE(BufferException), offset, 0, _limit);
    }
    return _data + offset;
}

void Buffer::refuseRead(int64_t offset, int32_t size) const {
    throw BufferException(EXCEPTION_SITE(BufferException), offset, size, _limit);
}

uint8_t* Buffer::advance(int32_t n) {
    // Checked before the position moves, so a read that throws leaves the position where it was.
    uint8_t* at = const_cast<uint8_t*>(readable(_position, n));
    _position += n;
    return at;
}

void Buffer::writeAt(int32_t offset, const void* source, int32_t n) {
    if (n > 0 && fitsWithin(offset, n, _limit)) {
        std::memcpy(_data + offset, source, static_cast<size_t>(n));
    }
}

void Buffer::write(const void* source, int32_t n) {
    writeAt(_position, source, n);
    // Moves even if nothing was written: with limit 10 and position 8, a 4-byte write is skipped
    // and leaves position 12, and the next typed read there throws.
    _position += n;
}

void Buffer::fillAt(int32_t offset, uint8_t value, int32_t n) {
    if (n > 0 && fitsWithin(offset, n, _limit)) {
        std::memset(_data + offset, value, static_cast<size_t>(n));
    }
}

void Buffer::fill(uint8_t value, int32_t n) {
    fillAt(_position, value, n);
    _position += n;
}
