/*
 * Walks and changes a ring of fixed-size items inside a page image. Appending moves the tail,
 * removing from the front moves the head, and both wrap through nextOffset; the item count changes
 * with them.
 */
#include "vazava/pager/CircularPage.h"

#include "vazava/pager/SuperBlock.h"

uint32_t CircularPage::slack() { return (superBlock()->pageSize() - IndexData) % itemSize(); }

// Wraps when no whole slot is left: with 4096 byte pages and 100 byte items the slack is 68, so
// after slot 3928 comes 4028, 4028 + 68 is not below 4096, and the result is 128.
uint32_t CircularPage::nextOffset(uint32_t offset) {
    const uint32_t next = offset + itemSize();
    return next + slack() < superBlock()->pageSize() ? next : IndexData;
}

uint32_t CircularPage::itemOffset(uint32_t i) {
    return slotOffset((i + slotIndex(firstItemOffset())) % itemCapacity());
}

// Needs a free slot: on a full ring the tail equals the head, and the element would land on the
// first item.
void CircularPage::append(const ISerializable& element) {
    const uint32_t tail = lastItemOffset();
    element.serializeAt(buffer(), static_cast<int32_t>(tail));
    setLastItemOffset(nextOffset(tail));
    setItemCount(itemCount() + 1);
}

void CircularPage::removeFirst() {
    const uint32_t count = itemCount();
    if (count == 0) {
        return;
    }
    if (count == 1) {
        resetHeader();
        return;
    }
    setFirstItemOffset(nextOffset(firstItemOffset()));
    setItemCount(count - 1);
}

void CircularPage::removeLast() {
    const uint32_t count = itemCount();
    if (count == 0) {
        return;
    }
    if (count == 1) {
        resetHeader();
        return;
    }
    setLastItemOffset(itemOffset(count - 1));
    setItemCount(count - 1);
}

void CircularPage::writeFirst(const ISerializable& element) {
    element.serializeAt(buffer(), static_cast<int32_t>(firstItemOffset()));
}

bool CircularPage::hasSaneRing() {
    if (!hasImage() || hasPrivateBuffer()) {
        return false;
    }
    const uint32_t pageSize = superBlock()->pageSize();
    const uint32_t size = itemSize();
    if (size == 0 || size > pageSize - IndexData) {
        return false;
    }
    const uint32_t capacity = itemCapacity();
    const uint32_t head = firstItemOffset();
    const uint32_t tail = lastItemOffset();
    // The lower bound is tested first because the unsigned subtraction would wrap for an offset
    // inside the header.
    const auto onSlot = [&](uint32_t offset) {
        return offset >= IndexData && (offset - IndexData) % size == 0 && (offset - IndexData) / size < capacity;
    };
    return onSlot(head) && onSlot(tail) && itemCount() <= capacity;
}
