/*
 * Judges the record applied when the allocator no longer reports its page free.
 */
#include "vazava/transaction/ExtractFreePageTransactionLog.h"

#include "vazava/IFreePageAllocator.h"

bool ExtractFreePageTransactionLog::isApplied() {
    return !_allocator->isFree(page());
}
