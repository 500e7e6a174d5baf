/*
 * Keeps length-prefixed records in a byte array: put writes at _writePos, while peek and pop work
 * at _readPos. _wrapEnd marks where the reader must return to the start; put lowers it when it
 * skips the tail, and pop restores it. Equal positions can mean empty or full, so _count tells the
 * two apart.
 */
#include "protocol/util/RingBuffer.h"

#include <algorithm>
#include <cstring>

RingBuffer::RingBuffer(int32_t capacity)
    : _capacity(capacity), _wrapEnd(capacity), _data(capacity > 0 ? new uint8_t[capacity] : nullptr) {}

uint8_t* RingBuffer::put(const void* const* pieces, const int32_t* lengths, int32_t n) {
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        total += lengths[i];
    }
    const int32_t room = _capacity - _writePos - kLengthSize;
    // A record too long for the tail goes to the start. With capacity 100, _readPos 40 and
    // _writePos 90, a 36-byte payload finds room 6, so _wrapEnd becomes 90 and the record fills
    // bytes 0 to 39.
    if (_readPos < _writePos && room < total) {
        _wrapEnd = _writePos;
        _writePos = 0;
    }
    uint8_t* record = _data.get() + _writePos;
    const uint32_t length = static_cast<uint32_t>(total);
    std::memcpy(record, &length, kLengthSize);
    uint8_t* payload = record + kLengthSize;
    uint8_t* out = payload;
    for (int32_t i = 0; i < n; ++i) {
        if (lengths[i] > 0) {
            std::memcpy(out, pieces[i], static_cast<size_t>(lengths[i]));
            out += lengths[i];
        }
    }
    _writePos += kLengthSize + total;
    if (_writePos == _capacity) {
        _writePos = 0;
    }
    ++_count;
    return payload;
}

uint8_t* RingBuffer::peek(int32_t& length) {
    if (_count == 0) {
        length = 0;
        return nullptr;
    }
    uint32_t stored = 0;
    std::memcpy(&stored, _data.get() + _readPos, kLengthSize);
    length = static_cast<int32_t>(stored);
    return _data.get() + _readPos + kLengthSize;
}

void RingBuffer::pop() {
    if (_count == 0) {
        return;
    }
    uint32_t stored = 0;
    std::memcpy(&stored, _data.get() + _readPos, kLengthSize);
    _readPos += kLengthSize + static_cast<int32_t>(stored);
    if (_readPos == _wrapEnd) {
        _readPos = 0;
        _wrapEnd = _capacity;
    }
    // Going back to the start when empty makes the whole array one free run again.
    if (--_count == 0) {
        reset();
    }
}

int32_t RingBuffer::freeSpace() const {
    if (_count == 0) {
        return std::max(_capacity - kLengthSize, 0);
    }
    // A record needs one contiguous run, so the larger of tail and front counts, not their sum.
    const int32_t b = _readPos < _writePos ? std::max(_capacity - _writePos, _readPos) : _readPos - _writePos;
    return b >= kLengthSize + 1 ? b - kLengthSize : 0;
}

void RingBuffer::reset() {
    _count = 0;
    _readPos = 0;
    _writePos = 0;
    _wrapEnd = _capacity;
}
