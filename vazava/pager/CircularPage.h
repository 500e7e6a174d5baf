#pragma once

#include <cstdint>

#include "vazava/pager/Page.h"

// A page whose items form a ring of slots 128 + k x item size: the first item offset is the ring's head,
// the last item offset its tail (the next free slot), the item count its length.
class CircularPage : public Page {
public:
    using Page::Page;

    uint32_t itemOffset(uint32_t i) override;
    uint32_t usedSize() override { return lastItemOffset(); }

    void append(const ISerializable& element);
    void removeFirst();
    void removeLast();
    void writeFirst(const ISerializable& element);
    void reset() { resetHeader(); }

    // Bytes at the end of the page that no slot uses.
    uint32_t slack();
    uint32_t slotIndex(uint32_t offset) { return (offset - IndexData) / itemSize(); }
    uint32_t slotOffset(uint32_t k) { return IndexData + k * itemSize(); }
    uint32_t nextOffset(uint32_t offset);
    // Whether the stored ring can be walked: an item size that fits, head and tail on slot boundaries and
    // no more items than slots.
    bool hasSaneRing();
};
