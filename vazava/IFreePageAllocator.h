#pragma once

#include <cstdint>

class Storage;

// Which pages of a storage are free: handed out to growing tracks, given back by shrinking ones.
class IFreePageAllocator {
public:
    virtual ~IFreePageAllocator() = default;
    // After a storage opened: takes up what is stored.
    virtual void init(Storage* storage) = 0;
    virtual void clear() = 0;
    // Makes the stored list match the list in memory.
    virtual void flush() = 0;
    // After a storage was formatted: the structures of a new storage.
    virtual void create(Storage* storage) = 0;
    virtual uint32_t freePageCount() = 0;
    virtual bool isFree(uint32_t page) = 0;
    // Whether the page still counts as free on the device (handed out, not yet taken).
    virtual bool consumable(uint32_t page) = 0;
    virtual void dump() = 0;
    // A free page, 0 when there is none.
    virtual uint32_t allocate() = 0;
    // Records a handed-out page as used on the device.
    virtual bool take(uint32_t page) = 0;
    virtual void freeRange(uint32_t first, uint32_t last) = 0;
    virtual void free(uint32_t page) = 0;
    virtual void compact() = 0;
};
