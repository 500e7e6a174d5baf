/*
 * Tracks two things about an attached image: which blocks were written, and how far its bytes hold
 * real content. Each write first moves the watermark, then stores through Buffer, then marks its
 * blocks, so a store that throws marks none. dirtyRanges later turns the marks into byte runs.
 */
#include "vazava/pager/DirtyMaskingBuffer.h"

#include <cstring>

#include "basekit/BufferException.h"

void DirtyMaskingBuffer::attach(void* data, int32_t size, int32_t order) {
    attach(data, size, order, _mask.byteCount());
}

void DirtyMaskingBuffer::attach(void* data, int32_t size, int32_t order, uint32_t maskBytes) {
    Buffer::attach(data, size, order);
    _size = size;
    _fresh = size > 0 ? static_cast<uint32_t>(size) : 0;
    _mask.resize(maskBytes);
    _blockSize = maskBytes && size > 0 ? static_cast<uint32_t>(size) / _mask.bitCount() : 0;
}

void DirtyMaskingBuffer::writeAt(int32_t offset, const void* source, int32_t n) {
    reachFresh(offset, n);
    Buffer::writeAt(offset, source, n);
    markWritten(offset, n);
}

void DirtyMaskingBuffer::fillAt(int32_t offset, uint8_t value, int32_t n) {
    reachFresh(offset, n);
    Buffer::fillAt(offset, value, n);
    markWritten(offset, n);
}

void DirtyMaskingBuffer::reachFresh(int32_t offset, int32_t n) {
    if (n <= 0 || !fitsWithin(offset, n, _size)) {
        return;
    }
    const uint32_t end = static_cast<uint32_t>(offset + n);
    if (end > _fresh) {
        // Only the gap is zeroed, as the write itself covers the rest: with the watermark at 100,
        // 8 bytes at 200 clear 100 to 199 and move it to 208.
        settle(static_cast<uint32_t>(offset));
        _fresh = end;
    }
}

void DirtyMaskingBuffer::settle(uint32_t upTo) {
    if (upTo > static_cast<uint32_t>(_size)) {
        upTo = static_cast<uint32_t>(_size);
    }
    if (upTo > _fresh) {
        std::memset(pointerAt(static_cast<int32_t>(_fresh)), 0, upTo - _fresh);
        _fresh = upTo;
    }
}

void DirtyMaskingBuffer::markWritten(int32_t offset, int32_t n) {
    if (n > 0 && fitsWithin(offset, n, _size)) {
        markDirty(static_cast<uint32_t>(offset), static_cast<uint32_t>(n));
    }
}

void DirtyMaskingBuffer::markDirty(uint32_t offset, uint32_t length) {
    if (length == 0 || _blockSize == 0) {
        return;
    }
    // The last byte decides, not the end: with 512 byte blocks, 512 bytes at 0 mark block 0 alone,
    // while 20 bytes at 500 mark blocks 0 and 1.
    const uint32_t last = (offset + length - 1) / _blockSize;
    for (uint32_t block = offset / _blockSize; block <= last && block < _mask.bitCount(); ++block) {
        _mask.set(block);
    }
}

void DirtyMaskingBuffer::dirtyRanges(std::vector<DirtyRange>& ranges) const {
    uint32_t start = 0;
    uint32_t length = 0;
    for (uint32_t i = 0; i < _mask.bitCount(); ++i) {
        if (_mask.isSet(i)) {
            length += _blockSize;
            continue;
        }
        if (length) {
            ranges.push_back({start, length});
        }
        start = (i + 1) * _blockSize;
        length = 0;
    }
    // A run that reaches the final block meets no clear block to close it, so it is added here.
    if (length) {
        ranges.push_back({start, length});
    }
}
