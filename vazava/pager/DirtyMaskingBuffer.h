#pragma once

#include <cstdint>
#include <vector>

#include "basekit/Buffer.h"
#include "vazava/pager/DirtyMask.h"

// A run of dirty bytes of an image.
struct DirtyRange {
    uint32_t offset;
    uint32_t length;
    bool operator==(const DirtyRange& other) const = default;
};

// A Buffer over a super block or page image that remembers which blocks were written since the last
// save: the image is cut into 8 x (mask bytes) equal blocks. Writes through the typed puts, write, fill
// and their absolute twins mark their blocks; raw copies into pointerAt() memory do not.
class DirtyMaskingBuffer : public Buffer {
public:
    DirtyMaskingBuffer() = default;

    void attach(void* data, int32_t size, int32_t order) override;
    void attach(void* data, int32_t size, int32_t order, uint32_t maskBytes);
    void writeAt(int32_t offset, const void* source, int32_t n) override;
    void fillAt(int32_t offset, uint8_t value, int32_t n) override;

    void markDirty(uint32_t offset, uint32_t length);
    void clearDirty() { _mask.clear(); }
    const DirtyMask& dirtyMask() const { return _mask; }
    // Appends one range per run of consecutive dirty blocks, in ascending order.
    void dirtyRanges(std::vector<DirtyRange>& ranges) const;

    // Bytes of the image (capacity and limit).
    int32_t size() const { return _size; }
    uint32_t blockSize() const { return _blockSize; }

    // A fresh image holds leftovers of earlier use from a watermark on. Writes beyond the watermark zero
    // the gap before it and move it on, so no leftover byte is ever saved or shared; settle zeroes up to
    // a point at once. An attached image is not fresh.
    void startFresh() { _fresh = 0; }
    void settle(uint32_t upTo);
    uint32_t freshFrom() const { return _fresh; }

private:
    void markWritten(int32_t offset, int32_t n);
    void reachFresh(int32_t offset, int32_t n);

    DirtyMask _mask;
    int32_t _size = 0;
    uint32_t _blockSize = 0;
    uint32_t _fresh = 0;
};
