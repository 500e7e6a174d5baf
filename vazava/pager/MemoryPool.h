#pragma once

#include <cstdint>

// Process-wide recycler of page images: blocks of equal size are handed out again, oldest freed first,
// and are never returned to the system while the process runs.
class MemoryPool {
public:
    // The oldest free block of exactly that size, else a new one; SystemException when the system refuses.
    static void* allocate(uint32_t size);
    // Back to the free list of its size; a block the pool did not make is left alone.
    static void free(void* block);

    // Blocks made so far, and the free blocks of one size.
    static uint32_t createdCount();
    static uint32_t freeCount(uint32_t size);

private:
    static void* create(uint32_t size);
};
