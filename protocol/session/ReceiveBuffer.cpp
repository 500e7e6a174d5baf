/*
 * Keeps the unread bytes in one run from _readPos to _writePos, with _count as its length.
 * fillFrom() appends to the run, consume() advances its start, and compact() or grow() moves it
 * back to offset 0.
 */
#include "protocol/session/ReceiveBuffer.h"

#include <cstring>

#include "basekit/socket/SocketChannel.h"

ReceiveBuffer::ReceiveBuffer() : _capacity(kInitialCapacity), _data(new uint8_t[kInitialCapacity]) {}

int32_t ReceiveBuffer::fillFrom(SocketChannel& channel) {
    // Bounded by the space behind the write position, which equals capacity - count once compacted.
    const int32_t n = channel.readRaw(_data.get() + _writePos, _capacity - _writePos);
    if (n > 0) {
        _count += n;
        _writePos += n;
        // With 65536 of 65536 bytes unread, the capacity becomes 131072, which leaves room for the
        // next receive.
        if (_count == _capacity) {
            grow(kGrowStep);
        }
    }
    return n;
}

void ReceiveBuffer::consume(int32_t n) {
    _readPos += n;
    _count -= n;
    if (_count == 0) {
        _readPos = _writePos = 0;
    }
}

void ReceiveBuffer::compact() {
    if (_readPos > 0) {
        // The two ranges may overlap, which memmove allows and memcpy does not.
        std::memmove(_data.get(), _data.get() + _readPos, static_cast<size_t>(_count));
        _readPos = 0;
        _writePos = _count;
    }
}

void ReceiveBuffer::grow(int32_t n) {
    std::unique_ptr<uint8_t[]> bigger(new uint8_t[static_cast<size_t>(_capacity) + static_cast<size_t>(n)]);
    std::memcpy(bigger.get(), _data.get() + _readPos, static_cast<size_t>(_count));
    // Pointers obtained from readPointer() before this are no longer valid.
    _data = std::move(bigger);
    _capacity += n;
    _readPos = 0;
    _writePos = _count;
}

void ReceiveBuffer::clear() {
    _count = _readPos = _writePos = 0;
}
