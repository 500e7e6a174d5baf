/*
 * Gives the free-page records their two opposite steps, each flushed straight after the allocator
 * changes.
 */
#include "vazava/transaction/FreePageTransactionLog.h"

#include "vazava/IFreePageAllocator.h"
#include "vazava/Storage.h"

// The storage is dereferenced here, so it must not be null.
FreePageTransactionLog::FreePageTransactionLog(uint16_t kind, Storage* storage, uint32_t page)
    : TransactionLog(kind, storage), _page(page), _allocator(storage->freePageAllocator()) {}

void FreePageTransactionLog::takePage() {
    _allocator->take(_page);
    _allocator->flush();
}

void FreePageTransactionLog::freePage() {
    _allocator->free(_page);
    _allocator->flush();
}
